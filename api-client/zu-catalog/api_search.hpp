// The search of the catalog.
#pragma once

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"

#include <boost/asio/awaitable.hpp>

#include <string>

namespace swagger {

struct SearchApiService : service {
  // GET /search/byWord?word=...
  boost::asio::awaitable<Result<ModelsSearchResult>> SearchControllerSearchByWord(Context ctx, std::string word);
};

}  // namespace swagger
