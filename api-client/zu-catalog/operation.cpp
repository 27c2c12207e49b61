#include "api-client/zu-catalog/operation.hpp"

namespace swagger::detail {

boost::asio::awaitable<Response> exchange(const APIClient& client, const Context& ctx,
                                          std::string method, std::string url,
                                          platform::http::form_values query) {
  // These operations declare no accepted media types, so no Accept header is made.
  HeaderParams headers;
  PreparedRequest prepared =
      client.prepareRequest(&ctx, url, method, nullptr, headers, query, {}, "", "");
  if (prepared.err) co_return Response{std::nullopt, prepared.err};

  platform::http::client_result sent = co_await client.callAPI(std::move(*prepared.request));
  if (!sent.ok()) co_return Response{std::move(sent.response), Error(sent.error)};
  if (!sent.response) co_return Response{std::nullopt, Error("no response from " + url)};

  Response answer{std::move(sent.response), {}};
  if (answer.response->status >= 300) {
    answer.err = GenericSwaggerError(answer.response->body, answer.response->status_text);
  }
  co_return answer;
}

}  // namespace swagger::detail
