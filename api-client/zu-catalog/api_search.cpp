#include "api-client/zu-catalog/api_search.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

namespace {

constexpr std::string_view kOperation = "SearchControllerSearchByWord";

std::string SearchPath(const APIClient& client) { return client.cfg->BasePath + "/search/byWord"; }

platform::http::form_values WordQuery(const std::string& word) {
  platform::http::form_values query;
  query["word"].push_back(parameterToString(word, ""));
  return query;
}

// The ETag when it is a strong one ("..."): only that says the bytes are the same; a weak
// one (W/"...") may stand for other bytes of the same meaning.
std::string StrongValidator(std::string etag) {
  const bool strong = etag.size() >= 2 && etag.front() == '"' && etag.back() == '"' &&
                      etag.find('"', 1) == etag.size() - 1;
  return strong ? etag : std::string();
}

}  // namespace

boost::asio::awaitable<Result<ModelsSearchResult>> SearchApiService::SearchControllerSearchByWord(
    Context ctx, std::string word) {
  co_return co_await detail::get_decoded<ModelsSearchResult>(
      *client, kOperation, ctx, SearchPath(*client), WordQuery(word));
}

boost::asio::awaitable<Result<std::shared_ptr<const ModelsSearchResult>>>
SearchApiService::SharedSearchByWord(Context ctx, std::string word,
                                     recent_answers<ModelsSearchResult>& recent) {
  std::string path = SearchPath(*client);
  // What the answer answers: the same path and word always make the same request.
  const std::string request = path + "?" + word;
  const auto kept = recent.validator_for(request);
  HeaderParams headers;
  if (kept) headers["If-None-Match"] = kept->etag;
  Response answer = co_await detail::exchange(*client, kOperation, ctx, "GET", std::move(path),
                                              WordQuery(word), std::move(headers));
  Result<std::shared_ptr<const ModelsSearchResult>> result{nullptr, std::move(answer.response),
                                                           std::move(answer.err)};
  if (kept && result.response && result.response->status == 304) {
    result.err = {};
    // The catalog said its answer is still the one kept (304 Not Modified to its validator).
    result.value = kept->value;
    co_return result;
  }
  if (result.err) co_return result;
  result.value = recent.decoded(result.response->body, result.response->header("Content-Type"),
                                result.err, request, StrongValidator(result.response->header("ETag")));
  co_return result;
}

}  // namespace swagger
