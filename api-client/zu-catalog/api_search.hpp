// The search of the catalog.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <string>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/recent_answers.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

struct SearchApiService : service {
  // GET /search/byWord?word=...
  boost::asio::awaitable<Result<ModelsSearchResult>> SearchControllerSearchByWord(Context ctx,
                                                                                  std::string word);
  // The same call, its answer shared, read-only: an answer whose bytes equal those of one
  // received in the last seconds (kept in recent) is not decoded again, and one that came with
  // a strong ETag is asked for with it (If-None-Match), a 304 then reusing it (see
  // recent_answers). The value is null when the call failed before an answer was decoded.
  boost::asio::awaitable<Result<std::shared_ptr<const ModelsSearchResult>>> SharedSearchByWord(
      Context ctx, std::string word, recent_answers<ModelsSearchResult>& recent);
};

}  // namespace swagger
