// A loopback HTTP server for the client's wire tests: it records every request it reads and
// answers each with one canned response, closing the connection afterwards.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <vector>

namespace catalog_test {

struct recorded_request {
  std::string request_line;                                  // "GET /v1/x HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in wire order
  std::string body;
  std::vector<std::string> values(std::string_view name) const;  // exact name
};

class recording_server {
 public:
  explicit recording_server(boost::asio::io_context& io);
  unsigned short port() const;
  void respond_with(std::string raw_response) { response_ = std::move(raw_response); }
  const std::vector<recorded_request>& requests() const { return requests_; }

 private:
  boost::asio::awaitable<void> accept_loop();
  boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket);

  boost::asio::ip::tcp::acceptor acceptor_;
  std::string response_;
  std::vector<recorded_request> requests_;
};

// A complete response with Content-Length and Connection: close.
std::string http_response(std::string_view status_line, std::string_view content_type,
                          std::string_view body);

}  // namespace catalog_test
