// Writing one answer on a server connection (internal to the server).
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <string>

#include "platform/http/server.hpp"

namespace platform::http::detail {

struct answer_form {
  unsigned version = 11;  // of the request: 10 or 11
  bool keep_alive = true;
  bool head_only = false;  // a HEAD request: the headers, and the length of the body not sent
};

// Writing an answer starts without suspending: the head is composed in scratch (kept per
// connection so that its capacity is reused) and, for an answer held in memory, head and body
// go to the socket at once, which for most answers is all of it. The socket must be in
// non-blocking mode.
struct answer_start {
  bool failed = false;      // the connection failed
  bool done = false;        // all of it was written
  std::size_t written = 0;  // bytes of head and body written so far
};
answer_start start_answer(beast::tcp_stream& stream, std::string& scratch, server_response& res,
                          const answer_form& form, const server_options& options);

// Writes the rest of an answer that start_answer did not finish; false when the connection
// failed, or the client took no byte for options.write_timeout. What the socket did not take
// of a body in memory is first moved out of it beyond options.unsent_in_memory bytes (to a
// spool file, sent from there). A file that can no longer be opened is answered with
// options.error_response(404).
asio::awaitable<bool> finish_answer(beast::tcp_stream& stream, std::string& scratch,
                                    server_response& res, answer_form form, answer_start started,
                                    const server_options& options);

}  // namespace platform::http::detail
