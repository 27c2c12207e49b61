/*
 * Sends arbitrary bytes over a loopback socket and picks the replies apart with just enough HTTP
 * to count them. Exchange() makes a connection, sends, and reads until the peer closes or time
 * runs out; Get() builds a request on top of it and uses Statuses() to check that exactly one
 * answer came back.
 */
#include "tests/integration/bad_input/wire.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace bad_input_test {

Wire::Wire(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The destructor does not run when a constructor throws, so the socket is closed here by hand.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    throw std::runtime_error("connect failed");
  }
}

Wire::~Wire() { ::close(fd_); }

bool Wire::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd p{fd_, POLLOUT, 0};
    // Ten seconds without room to write counts as failure; the clock restarts for each piece sent.
    if (::poll(&p, 1, 10'000) != 1) return false;
    auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Wire::Read(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string in;
  char buffer[64 * 1024];
  while (!closed_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    // Clamped to zero because poll takes a negative time-out as waiting forever. An interrupted
    // wait goes round again with the time that is left.
    if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) != 1) {
      if (left.count() <= 0) break;
      continue;
    }
    auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;  // an orderly close or a reset
      break;
    }
    in.append(buffer, static_cast<std::size_t>(n));
  }
  return in;
}

std::vector<unsigned> Statuses(std::string_view bytes) {
  std::vector<unsigned> out;
  // Twelve bytes are the least that hold a status, as in "HTTP/1.1 200": the space is at index 8
  // and the code at 9 to 11.
  while (bytes.size() >= 12 && bytes.substr(0, 7) == "HTTP/1." && bytes[8] == ' ') {
    auto end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) break;
    std::string head(bytes.substr(0, end + 2));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t length = 0;
    // 17 is the length of the searched text, line break and colon included. Without the header the
    // length counts as 0.
    if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos) length = std::stoul(head.substr(at + 17));
    if (bytes.size() < end + 4 + length) break;
    out.push_back(static_cast<unsigned>(std::stoul(std::string(bytes.substr(9, 3)))));
    // For "HTTP/1.1 200 OK", "Content-Length: 2" and body "{}", the blank line is found at 34, so
    // 34 + 4 + 2 = 40 bytes go and the next answer starts there.
    bytes.remove_prefix(end + 4 + length);
  }
  return out;
}

std::string Exchange(unsigned short port, std::string_view request) {
  Wire wire(port);
  // The result is ignored since a server may refuse and close before taking everything; its answer
  // is still read.
  wire.Send(request);
  return wire.Read();
}

Answer Get(unsigned short port, const std::string& target) {
  auto bytes = Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  auto statuses = Statuses(bytes);
  auto end = bytes.find("\r\n\r\n");
  // The body is everything after the first blank line, even when the status is 0, so a second
  // answer would appear in it.
  return {statuses.size() == 1 ? statuses[0] : 0, end == std::string::npos ? "" : bytes.substr(end + 4)};
}

}  // namespace bad_input_test
