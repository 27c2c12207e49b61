/*
 * Sends one request over a new raw_connection and reads the answer back. The two exchange()
 * overloads share one path: the one that takes a port builds a URL and calls the other, which
 * splits the URL, writes the request text by hand, waits for one framed answer and has
 * parse_answer() decode it. raw_exchange() skips both the writing and the decoding.
 */
#include "tests/support/http_exchange.hpp"

#include <stdexcept>

#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"

namespace test_support {

platform::http::client_response exchange(const platform::http::client_request& request,
                                         bool until_closed) {
  const std::string& url = request.url;
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) throw std::invalid_argument("not an absolute URL: " + url);
  const std::string rest = url.substr(scheme + 3);
  const std::string authority = rest.substr(0, rest.find('/'));
  const std::string target = rest.size() > authority.size() ? rest.substr(authority.size()) : "/";
  const auto colon = authority.find(':');
  const std::string host = authority.substr(0, colon);
  const auto port = colon == std::string::npos ? 80 : std::stoi(authority.substr(colon + 1));

  std::string out = request.method + " " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  for (const auto& [name, value] : request.headers) out += name + ": " + value + "\r\n";
  // With has_body an empty body still announces "Content-Length: 0"; without it an empty body
  // sends no length at all.
  if (request.has_body || !request.body.empty())
    out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  out += "\r\n" + request.body;

  raw_connection connection(static_cast<unsigned short>(port), host);
  connection.send(out);  // a server may answer (413, say) before it took the whole body
  const bool head = request.method == "HEAD";  // the answer's length is that of the body not sent
  const auto answer = connection.read_message(std::chrono::seconds(30), head);
  if (!answer) throw std::runtime_error("no whole answer from " + url);
  // The first answer is already taken, so further bytes mean a second answer, and an open
  // connection means the server did not close within the wait.
  if (until_closed && (!connection.read(std::chrono::seconds(30)).empty() || !connection.closed()))
    throw std::runtime_error("more than one answer, or no close, from " + url);
  return parse_answer(*answer, head);
}

platform::http::client_response exchange(unsigned short port, std::string method,
                                         std::string_view target,
                                         platform::http::header_list headers, std::string body,
                                         bool until_closed) {
  platform::http::client_request request;
  request.method = std::move(method);
  request.url = "http://127.0.0.1:" + std::to_string(port) + std::string(target);
  request.headers = std::move(headers);
  request.body = std::move(body);
  return exchange(request, until_closed);
}

std::string raw_exchange(unsigned short port, std::string_view bytes) {
  raw_connection connection(port);
  connection.send(bytes);
  return connection.read();
}

}  // namespace test_support
