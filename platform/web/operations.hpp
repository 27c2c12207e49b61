// The paths a load balancer and a monitoring system ask: /healthz (the process serves),
// /readyz (this instance takes new requests: it listens and is not shutting down),
// /health/dependencies (every shared service it needs answers) and /metrics (the Prometheus
// text). Plain text, never stored by caches. A shared service that fails fails every instance
// alike, so it does not make one unready: sending its requests elsewhere would not help.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/http/server.hpp"
#include "platform/ops/networks.hpp"
#include "platform/ops/readiness.hpp"

namespace platform::web {

struct operations_state {
  const std::vector<ops::named_check>* dependencies = nullptr;
  bool listening = false;
  bool leaving = false;  // shutting down: told to stop, maybe still serving for a while
  std::size_t sessions = 0;
  std::size_t open_connections = 0;
};

// The operations path a GET or HEAD names, or empty for any other request.
std::string_view operations_path(std::string_view method, std::string_view raw_path);

// Whether a client may read /metrics: a loopback address, or one in `allowed`. Others are
// not told it exists (the route table's 404).
bool metrics_allowed(std::string_view client_address, const std::vector<ops::network>& allowed);

// The answer of an operations path.
http::asio::awaitable<http::server_response> operations_answer(std::string_view path,
                                                               operations_state state);

}  // namespace platform::web
