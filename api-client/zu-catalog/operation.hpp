// The steps every operation shares: build the request (no body, form, file or Accept), send
// it, take the answer whole, turn a status of 300 or more into a GenericSwaggerError, and
// decode the body of a successful answer. Every call is counted in the metrics by its
// operation's name and outcome, with its latency.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "platform/http/codec.hpp"

namespace swagger::detail {

// The answer with its error; the body has been read whole by the HTTP client. headers are
// sent besides the client's own (a validator for a conditional request, say).
boost::asio::awaitable<Response> exchange(const APIClient& client, std::string_view operation,
                                          const Context& ctx, std::string method, std::string url,
                                          platform::http::form_values query = {},
                                          HeaderParams headers = {});

template <class T>
boost::asio::awaitable<Result<T>> get_decoded(const APIClient& client, std::string_view operation,
                                              const Context& ctx, std::string url,
                                              platform::http::form_values query = {}) {
  Response answer =
      co_await exchange(client, operation, ctx, "GET", std::move(url), std::move(query));
  Result<T> result{T{}, std::move(answer.response), std::move(answer.err)};
  if (result.err) co_return result;
  // After a decode failure the value keeps what the reader filled.
  result.err = decode(result.value, result.response->body, result.response->header("Content-Type"));
  co_return result;
}

}  // namespace swagger::detail
