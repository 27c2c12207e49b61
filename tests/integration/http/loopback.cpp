#include "loopback.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http_test {
namespace {

// True also when the peer has closed or reset the connection, because poll reports that as an
// event too; the recv that follows tells the cases apart. Less than a whole millisecond left
// counts as expired.
bool wait_readable(int fd, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(left.count())) == 1;
}

sockaddr_in loopback(unsigned short port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

raw_socket::~raw_socket() {
  if (fd_ >= 0) ::close(fd_);
}

raw_socket& raw_socket::operator=(raw_socket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were overwritten. The self-check above keeps an
    // object assigned to itself from closing its own socket.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
    pending_ = std::move(other.pending_);
  }
  return *this;
}

raw_socket raw_socket::connect(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto addr = loopback(port);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return raw_socket{};
  }
  return raw_socket{fd};
}

bool raw_socket::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into a failed call; without it SIGPIPE
    // would end the test process.
    const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void raw_socket::shutdown_write() { ::shutdown(fd_, SHUT_WR); }

bool raw_socket::fill(std::chrono::steady_clock::time_point deadline) {
  if (!wait_readable(fd_, deadline)) return false;
  char buf[16384];
  const auto n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) return false;
  pending_.append(buf, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> raw_socket::read_message(std::chrono::milliseconds timeout, bool head_only) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t end;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
    if (!fill(deadline)) return std::nullopt;
  end += 4;
  std::size_t length = 0;
  // A HEAD answer announces a length but brings no body, so waiting for one would end in a
  // timeout.
  if (!head_only) {
    const auto value = header_value(std::string_view(pending_).substr(0, end), "Content-Length");
    if (!value.empty()) length = std::strtoull(value.c_str(), nullptr, 10);
  }
  while (pending_.size() < end + length)
    if (!fill(deadline)) return std::nullopt;
  std::string message = pending_.substr(0, end + length);
  // Only the returned message is removed. Bytes of a pipelined message behind it stay for the next
  // read.
  pending_.erase(0, end + length);
  return message;
}

std::optional<std::string> raw_socket::read_until_closed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (!wait_readable(fd_, deadline)) return std::nullopt;
    char buf[16384];
    const auto n = ::recv(fd_, buf, sizeof buf, 0);
    // End of stream and a reset both end the loop here and count as closed.
    if (n <= 0) break;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
  return std::exchange(pending_, {});
}

raw_listener::raw_listener(int backlog) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 makes the kernel pick a free port, which getsockname then reads back into addr.
  auto addr = loopback(0);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, backlog) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
}

raw_listener::~raw_listener() { ::close(fd_); }

raw_socket raw_listener::accept(std::chrono::milliseconds timeout) {
  if (!wait_readable(fd_, std::chrono::steady_clock::now() + timeout)) return raw_socket{};
  return raw_socket{::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)};
}

std::string header_value(std::string_view message, std::string_view name) {
  const auto head_end = message.find("\r\n\r\n");
  auto head = message.substr(0, head_end);
  // The search starts at the first line break, which skips the request or status line. The first
  // matching field wins.
  std::size_t pos = head.find("\r\n");
  while (pos != std::string_view::npos) {
    const auto start = pos + 2;
    auto end = head.find("\r\n", start);
    const auto line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && iequals(line.substr(0, colon), name)) {
      auto value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
    pos = end;
  }
  return {};
}

std::string body_of(std::string_view message) {
  const auto end = message.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string{} : std::string(message.substr(end + 4));
}

unsigned status_of(std::string_view message) {
  // In "HTTP/1.1 200" the code occupies positions 9 to 11, so 12 characters are the least that can
  // hold one.
  if (message.size() < 12 || !message.starts_with("HTTP/1.")) return 0;
  return static_cast<unsigned>(std::strtoul(std::string(message.substr(9, 3)).c_str(), nullptr, 10));
}

}  // namespace http_test
