/*
 * Sends one HTTP/1.1 request over a new loopback TCP connection and splits what comes back into
 * status, headers and body. The request asks for the connection to be closed, so the end of the
 * stream marks the end of the answer. The body is therefore whatever follows the blank line, with
 * no transfer or content coding undone. Failures to connect, read or parse surface as
 * std::runtime_error, which fails the calling test.
 */
#include "raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace {

// Closes the descriptor on every way out of raw_request, the throwing ones included.
struct socket_fd {
  int fd;
  ~socket_fd() { ::close(fd); }
};

}  // namespace

raw_response raw_request(unsigned short port, std::string_view method, std::string_view target,
                         std::string_view headers, std::string_view body) {
  socket_fd s{::socket(AF_INET, SOCK_STREAM, 0)};
  if (s.fd < 0) throw std::runtime_error("socket failed");
  timeval timeout{10, 0};
  ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    throw std::runtime_error("connect failed");
  }
  std::string request = std::string(method) + " " + std::string(target) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + "Connection: close\r\n" +
                        std::string(headers);
  if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n";
  request += body;
  for (std::size_t sent = 0; sent < request.size();) {
    auto n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may answer (413) before taking the whole body
    sent += static_cast<std::size_t>(n);
  }
  std::string in;
  char buffer[16384];
  for (;;) {
    auto n = ::recv(s.fd, buffer, sizeof buffer, 0);
    if (n == 0) break;
    if (n < 0) {
      // A server that closes with request bytes still unread can cause a reset, so once some
      // answer has arrived a reset counts as its end. A time-out still throws.
      if (!in.empty() && errno == ECONNRESET) break;
      throw std::runtime_error("no complete answer from the server");
    }
    in.append(buffer, static_cast<std::size_t>(n));
  }
  auto end = in.find("\r\n\r\n");
  if (end == std::string::npos || in.compare(0, 9, "HTTP/1.1 ") != 0) {
    throw std::runtime_error("malformed answer: " + in.substr(0, 200));
  }
  raw_response res;
  // In "HTTP/1.1 404 Not Found" the three characters from index 9 are "404".
  res.status = static_cast<unsigned>(std::stoul(in.substr(9, 3)));
  std::size_t line = in.find("\r\n") + 2;
  // The last header's CRLF is the one found at end, so after it line becomes end + 2 and the loop
  // stops. With no headers at all line starts there already.
  while (line < end) {
    auto next = in.find("\r\n", line);
    auto colon = in.find(':', line);
    std::string name = in.substr(line, colon - line);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // For an empty value this stops at the CR, which equals next, and the stored value is the
    // empty string.
    auto value_start = in.find_first_not_of(' ', colon + 1);
    res.headers.emplace(name, in.substr(value_start, next - value_start));
    line = next + 2;
  }
  res.body = in.substr(end + 4);
  return res;
}
