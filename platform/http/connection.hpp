// The coroutine that serves one accepted connection (internal to the server).
#pragma once

#include <atomic>
#include <boost/beast/core/tcp_stream.hpp>
#include <cstddef>
#include <unordered_set>

#include "platform/http/server.hpp"

namespace platform::http::detail {

// What every connection of one server shares; lives as long as the server.
struct connection_settings {
  server_options options;  // error_response is always set
  handler handle;
  std::atomic<std::size_t> open{0};   // connections being served
  std::atomic<bool> draining{false};  // answers end their connection; idle ones are closed
};

// The connections of one io_context that wait for their next request, so that a drain can
// end them. Touched only on that context's thread.
class idle_connections {
 public:
  void add(beast::tcp_stream& stream) { streams_.insert(&stream); }
  void remove(beast::tcp_stream& stream) { streams_.erase(&stream); }
  // Cancels every wait; each connection then ends by itself.
  void close_all() {
    for (auto* stream : streams_) stream->cancel();
  }

 private:
  std::unordered_set<beast::tcp_stream*> streams_;
};

asio::awaitable<void> serve_connection(connection_settings& settings, idle_connections& idle,
                                       asio::ip::tcp::socket socket);

}  // namespace platform::http::detail
