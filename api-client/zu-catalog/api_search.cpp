#include "api-client/zu-catalog/api_search.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

boost::asio::awaitable<Result<ModelsSearchResult>> SearchApiService::SearchControllerSearchByWord(
    Context ctx, std::string word) {
  platform::http::form_values query;
  query["word"].push_back(parameterToString(word, ""));
  co_return co_await detail::get_decoded<ModelsSearchResult>(
      *client, "SearchControllerSearchByWord", ctx, client->cfg->BasePath + "/search/byWord",
      std::move(query));
}

}  // namespace swagger
