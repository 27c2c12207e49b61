// One request and its answer over a pooled or new connection (internal to the client).
#pragma once

#include "platform/http/client.hpp"
#include "platform/http/connection_pool.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace platform::http::detail {

struct route {
  std::string host;  // where the connection goes: the URL's host or the proxy
  unsigned short port = 80;
  bool via_proxy = false;
};

struct transport {
  std::shared_ptr<connection_pool> pool;
  std::atomic<std::size_t>& connections_opened;
  std::chrono::milliseconds connect_timeout;
};

// Sends the serialized head and the body, reads the whole answer. On failure the error text
// names what failed ("dial tcp 127.0.0.1:1: connect: connection refused"), without the
// method and URL in front.
asio::awaitable<client_result> round_trip(const transport& t, const route& r, std::string_view head,
                                          std::string_view body, bool head_request);

}  // namespace platform::http::detail
