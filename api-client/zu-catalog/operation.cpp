/*
 * Carries one catalog call from its parts to a Response and records it in the metrics. exchange
 * takes the time around Send, which has the client build the request, gives it a deadline, sends
 * it and puts each failure it detects into the Response. CountCall then reads that same Response
 * to choose the outcome label. The metric families are shared by all calls.
 */
#include "api-client/zu-catalog/operation.hpp"

#include <prometheus/counter.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/ops/metrics.hpp"

namespace swagger::detail {

namespace {

// Holds references, not metrics: the registry owns the families.
struct CallFamilies {
  prometheus::Family<prometheus::Counter>& calls =
      prometheus::BuildCounter()
          .Name("catalog_calls_total")
          .Help(
              "Calls of the catalog service, by operation and outcome (ok, not_modified, http_4xx, "
              "http_5xx, unreachable)")
          .Register(platform::ops::registry());
  prometheus::Family<prometheus::Histogram>& latency =
      prometheus::BuildHistogram()
          .Name("catalog_call_duration_seconds")
          .Help("Time from sending a catalog call to its whole answer, by operation")
          .Register(platform::ops::registry());
};

void CountCall(std::string_view operation, const Response& answer,
               std::chrono::steady_clock::duration took) {
  // Built on the first call and kept, so registration happens once; the language makes this
  // initialisation thread-safe.
  static CallFamilies families;
  // Stays in place when there is no response at all, which includes a request that could not be
  // built.
  std::string_view outcome = "unreachable";
  if (answer.response) {
    const unsigned status = answer.response->status;
    // The order matters: 304 must be tested before the "< 500" case, which would otherwise claim
    // it. So 204 gives "ok", 404 "http_4xx" and 503 "http_5xx".
    outcome = status < 300     ? "ok"
              : status == 304 ? "not_modified"
              : status < 500  ? "http_4xx"
                              : "http_5xx";
  }
  platform::ops::count_timed(families.calls, families.latency,
                             {{"operation", operation}, {"outcome", outcome}}, 1, took);
}

// The earlier of the client's timeout for one call and the context's deadline; none when
// neither is set.
std::optional<std::chrono::steady_clock::time_point> CallDeadline(const APIClient& client,
                                                                  const Context& ctx) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // A timeout of zero or less sets no limit.
  if (client.cfg->Timeout.count() > 0)
    deadline = std::chrono::steady_clock::now() + client.cfg->Timeout;
  if (const std::any* v = ctx.Value(ContextDeadline)) {
    // The pointer form of any_cast gives null for a value of another type, which is then ignored.
    // With a 30 s timeout and a context deadline 10 s away, the result is the latter.
    if (const auto* until = std::any_cast<std::chrono::steady_clock::time_point>(v))
      deadline = deadline ? std::min(*deadline, *until) : *until;
  }
  return deadline;
}

boost::asio::awaitable<Response> Send(const APIClient& client, const Context& ctx,
                                      std::string method, std::string url,
                                      platform::http::form_values query, HeaderParams headers) {
  // These operations declare no accepted media types, so no Accept header is made.
  PreparedRequest prepared =
      client.prepareRequest(&ctx, url, method, nullptr, headers, query, {}, "", "");
  if (prepared.err) co_return Response{std::nullopt, prepared.err};
  // Computed after the request is built, so time spent building, such as fetching a token, does
  // not use up the client's timeout.
  prepared.request->deadline = CallDeadline(client, ctx);

  platform::http::client_result sent = co_await client.callAPI(std::move(*prepared.request));
  // Whatever response did arrive is kept beside the error.
  if (!sent.ok())
    co_return Response{std::move(sent.response),
                       Error(sent.timed_out ? ErrorKind::TimedOut : ErrorKind::Unreachable, sent.error)};
  if (!sent.response)
    co_return Response{std::nullopt, Error(ErrorKind::Unreachable, "no response from " + url)};

  Response answer{std::move(sent.response), {}};
  // The response stays in the answer, so a caller can still read the status and body, for instance
  // of a 304.
  if (answer.response->status >= 300) {
    answer.err = GenericSwaggerError(answer.response->body, answer.response->status_text,
                                     answer.response->status);
  }
  co_return answer;
}

}  // namespace

boost::asio::awaitable<Response> exchange(const APIClient& client, std::string_view operation,
                                          const Context& ctx, std::string method, std::string url,
                                          platform::http::form_values query, HeaderParams headers) {
  const auto started = std::chrono::steady_clock::now();
  Response answer = co_await Send(client, ctx, std::move(method), std::move(url), std::move(query),
                                  std::move(headers));
  // Failed calls are counted too, because Send returns them as a Response.
  CountCall(operation, answer, std::chrono::steady_clock::now() - started);
  co_return answer;
}

}  // namespace swagger::detail
