// The search of the catalog.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

struct SearchApiService : service {
  // GET /search/byWord?word=...
  boost::asio::awaitable<Result<ModelsSearchResult>> SearchControllerSearchByWord(Context ctx,
                                                                                  std::string word);
};

}  // namespace swagger
