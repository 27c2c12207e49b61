/*
 * Recognizes the operations paths and answers them from a snapshot of the server's state.
 * operations_path picks the path and operations_answer builds its reply. The latter does not check
 * the client, so the caller must ask metrics_allowed before answering /metrics.
 */
#include "platform/web/operations.hpp"

#include <boost/asio/ip/address.hpp>

#include "platform/ops/metrics.hpp"

namespace platform::web {

namespace {

namespace bhttp = http::beast::http;

http::server_response plain(unsigned status, std::string body,
                            std::string_view type = "text/plain; charset=utf-8") {
  http::server_response res;
  res.status = status;
  res.headers.set(bhttp::field::content_type, type);
  res.headers.set(bhttp::field::cache_control, "no-store");
  res.body = std::move(body);
  return res;
}

}  // namespace

std::string_view operations_path(std::string_view method, std::string_view raw_path) {
  if (method != "GET" && method != "HEAD") return {};
  for (std::string_view path : {"/healthz", "/readyz", "/health/dependencies", "/metrics"}) {
    // Returns the literal, not raw_path, so the view stays valid after the request is gone, even
    // while operations_answer is suspended. The match is exact: "/healthz/" gives empty.
    if (raw_path == path) return path;
  }
  return {};
}

bool metrics_allowed(std::string_view client_address, const std::vector<ops::network>& allowed) {
  boost::system::error_code ec;
  const auto address = boost::asio::ip::make_address(std::string(client_address), ec);
  if (ec) return false;
  return address.is_loopback() || ops::contains(allowed, address);
}

http::asio::awaitable<http::server_response> operations_answer(std::string_view path,
                                                               operations_state state) {
  if (path == "/healthz") co_return plain(200, "ok\n");
  if (path == "/metrics")
    co_return plain(200, ops::metrics_text(state.sessions, state.open_connections),
                    "text/plain; version=0.0.4; charset=utf-8");
  if (path == "/health/dependencies") {
    std::string failed;
    // Without a list of checks nothing can fail, and the answer is 200.
    if (state.dependencies) failed = co_await ops::failed_checks(*state.dependencies);
    co_return failed.empty() ? plain(200, "ok\n") : plain(503, std::move(failed));
  }
  // Any path not handled above ends here as readiness. Leaving is tested first, so an instance
  // that has stopped listening reports shutting down, not starting.
  if (state.leaving) co_return plain(503, "not ready: shutting down\n");
  if (!state.listening) co_return plain(503, "not ready: starting\n");
  co_return plain(200, "ready\n");
}

}  // namespace platform::web
