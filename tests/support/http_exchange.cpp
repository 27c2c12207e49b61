/*
 * Sends one request over a new blocking TCP connection and turns the answer into the platform's
 * response type. The URL is cut into authority, target and port, the request is written in full,
 * and then one response is read and copied field by field. The socket is local to the call, so
 * nothing carries over from one exchange to the next. Failing to connect, send or read raises an
 * exception naming the URL, while an HTTP error status is returned like any other answer.
 */
#include "tests/support/http_exchange.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <stdexcept>

namespace test_support {

namespace asio = boost::asio;
namespace beast = boost::beast;

platform::http::client_response exchange(const platform::http::client_request& request) {
  const std::string& url = request.url;
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) throw std::invalid_argument("not an absolute URL: " + url);
  const std::string rest = url.substr(scheme + 3);
  const std::string authority = rest.substr(0, rest.find('/'));
  const std::string target = rest.size() > authority.size() ? rest.substr(authority.size()) : "/";
  const auto colon = authority.find(':');
  const std::string host = authority.substr(0, colon);
  const auto port = colon == std::string::npos ? 80 : std::stoi(authority.substr(colon + 1));

  beast::http::request<beast::http::string_body> out{beast::http::string_to_verb(request.method),
                                                     target, 11};
  out.set(beast::http::field::host, authority);
  // insert adds a line where set would replace one, which is what keeps repeated names.
  for (const auto& [name, value] : request.headers) out.insert(name, value);
  out.body() = request.body;
  // An empty POST with has_body set still announces Content-Length: 0; without the flag an empty
  // body adds no length.
  if (request.has_body || !request.body.empty()) out.prepare_payload();

  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  beast::error_code ec;
  // make_address parses numeric addresses and does no lookup, so a host name throws here, before
  // ec is looked at.
  socket.connect({asio::ip::make_address(host), static_cast<unsigned short>(port)}, ec);
  if (ec) throw std::runtime_error("cannot connect to " + url + ": " + ec.message());
  timeval limit{30, 0};  // a hung server fails the test instead of blocking it
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  beast::http::write(socket, out, ec);
  if (ec) throw std::runtime_error("cannot send to " + url + ": " + ec.message());
  beast::flat_buffer buffer;
  beast::http::response_parser<beast::http::string_body> parser;
  parser.skip(request.method == "HEAD");  // the answer's length is that of the body not sent
  beast::http::read(socket, buffer, parser, ec);
  if (ec) throw std::runtime_error("no answer from " + url + ": " + ec.message());
  auto in = parser.release();

  platform::http::client_response response;
  response.status = in.result_int();
  response.status_text = std::to_string(response.status) + " " + std::string(in.reason());
  for (const auto& field : in)
    response.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  response.body = std::move(in.body());
  return response;
}

}  // namespace test_support
