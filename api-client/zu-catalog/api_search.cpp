#include "api-client/zu-catalog/api_search.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"
#include "api-client/zu-catalog/recent_answers.hpp"

namespace swagger {

namespace {

constexpr std::string_view kOperation = "SearchControllerSearchByWord";

std::string SearchPath(const APIClient& client) { return client.cfg->BasePath + "/search/byWord"; }

platform::http::form_values WordQuery(const std::string& word) {
  platform::http::form_values query;
  query["word"].push_back(parameterToString(word, ""));
  return query;
}

}  // namespace

boost::asio::awaitable<Result<ModelsSearchResult>> SearchApiService::SearchControllerSearchByWord(
    Context ctx, std::string word) {
  co_return co_await detail::get_decoded<ModelsSearchResult>(
      *client, kOperation, ctx, SearchPath(*client), WordQuery(word));
}

boost::asio::awaitable<Result<std::shared_ptr<const ModelsSearchResult>>>
SearchApiService::SharedSearchByWord(Context ctx, std::string word) {
  static recent_answers<ModelsSearchResult> recent;
  Response answer =
      co_await detail::exchange(*client, kOperation, ctx, "GET", SearchPath(*client), WordQuery(word));
  Result<std::shared_ptr<const ModelsSearchResult>> result{nullptr, std::move(answer.response),
                                                           std::move(answer.err)};
  if (result.err) co_return result;
  result.value = recent.decoded(result.response->body, result.response->header("Content-Type"),
                                result.err);
  co_return result;
}

}  // namespace swagger
