/*
 * Accepts loopback connections in coroutines on the caller's io_context and turns each into one
 * recorded request and one reply. The constructor queues the accept loop, which spawns a reader
 * per socket; the reader parses the head, completes the body, stores the request and then writes
 * the reply. Nothing is served until the io_context runs. The coroutines use the recorder's
 * members, so it must outlive any further running of that context.
 */
#include "recording_server.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <charconv>

namespace catalog_test {

namespace asio = boost::asio;
using asio::ip::tcp;

std::vector<std::string> recorded_request::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : headers)
    if (n == name) out.push_back(v);
  return out;
}

recording_server::recording_server(asio::io_context& io)
    : acceptor_(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  asio::co_spawn(io, accept_loop(), asio::detached);
}

// The acceptor was bound to port 0, which lets the system pick a free port, so the real number has
// to be asked for here.
unsigned short recording_server::port() const { return acceptor_.local_endpoint().port(); }

asio::awaitable<void> recording_server::accept_loop() {
  for (;;) {
    tcp::socket socket = co_await acceptor_.async_accept(asio::use_awaitable);
    asio::co_spawn(acceptor_.get_executor(), serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<void> recording_server::serve(tcp::socket socket) {
  try {
    std::string buffer;
    const std::size_t head_end = co_await asio::async_read_until(
        socket, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::use_awaitable);
    recorded_request request;
    // Cuts the blank line's CRLF but keeps that of the last header, so the loop finds a line end
    // each time. "GET / HTTP/1.1", "Host: a" and the blank line make 27 bytes, of which 25 remain.
    // The view points into buffer and must not be used once more is read.
    std::string_view head(buffer.data(), head_end - 2);
    std::size_t line_end = head.find("\r\n");
    request.request_line = std::string(head.substr(0, line_end));
    std::size_t content_length = 0;
    for (std::size_t at = line_end + 2; at < head.size();) {
      const std::size_t end = head.find("\r\n", at);
      const std::string_view line = head.substr(at, end - at);
      const std::size_t colon = line.find(':');
      std::string_view value = line.substr(colon + 1);
      if (value.starts_with(' ')) value.remove_prefix(1);
      request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
      if (line.substr(0, colon) == "Content-Length")
        std::from_chars(value.data(), value.data() + value.size(), content_length);
      at = end + 2;
    }
    // The first read may have taken in part of the body. With a head of 100 bytes, a length of 20
    // and 110 bytes in the buffer, 10 are still to come.
    if (buffer.size() < head_end + content_length) {
      co_await asio::async_read(socket, asio::dynamic_buffer(buffer),
                                asio::transfer_exactly(head_end + content_length - buffer.size()),
                                asio::use_awaitable);
    }
    request.body = buffer.substr(head_end, content_length);
    // Stored before the reply goes out, so a client that has its answer can count on finding the
    // request recorded.
    requests_.push_back(std::move(request));
    co_await asio::async_write(socket, asio::buffer(response_), asio::use_awaitable);
  } catch (const std::exception&) {
    // A client that went away is no concern of the recorder.
  }
}

std::string http_response(std::string_view status_line, std::string_view content_type,
                          std::string_view body) {
  std::string out = "HTTP/1.1 " + std::string(status_line) + "\r\n";
  if (!content_type.empty()) out += "Content-Type: " + std::string(content_type) + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

}  // namespace catalog_test
