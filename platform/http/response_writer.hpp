// Writing one answer on a server connection (internal to the server).
#pragma once

#include "platform/http/server.hpp"

#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace platform::http::detail {

struct answer_form {
  unsigned version = 11;  // of the request: 10 or 11
  bool keep_alive = true;
  bool head_only = false;  // a HEAD request: the headers, and the length of the body not sent
};

// Writes res within timeout, the head composed in scratch (kept per connection so that its
// capacity is reused); false when the connection failed. A file that can no longer be
// opened is answered with error_response(404).
asio::awaitable<bool> write_response(beast::tcp_stream& stream, std::string& scratch, server_response res,
                                     answer_form form,
                                     std::chrono::milliseconds timeout,
                                     const std::function<server_response(unsigned)>& error_response);

}  // namespace platform::http::detail
