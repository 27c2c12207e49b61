// The coroutine that serves one accepted connection (internal to the server).
#pragma once

#include "platform/http/server.hpp"

namespace platform::http::detail {

// What every connection of one server shares; lives as long as the server.
struct connection_settings {
  server_options options;  // error_response is always set
  handler handle;
};

asio::awaitable<void> serve_connection(const connection_settings& settings, asio::ip::tcp::socket socket);

}  // namespace platform::http::detail
