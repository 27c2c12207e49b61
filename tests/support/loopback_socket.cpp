/*
 * Polls blocking IPv4 sockets against deadlines, so a raw connection can be read without hanging
 * on a silent peer. Received bytes go from the socket through fill() into pending_; read_message()
 * cuts one framed message off its front and read() empties it, so bytes beyond one message carry
 * over to the next call. The flag given at construction tells the framer whether to expect
 * requests or answers. The free functions at the end work without these classes and hand out a
 * bare descriptor, a port or an address.
 */
#include "tests/support/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include "tests/support/http_message.hpp"

namespace test_support {
namespace {

using clock = std::chrono::steady_clock;

// Whether fd has `events` by deadline; a deadline passed still takes what is there already.
bool ready(int fd, short events, clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
  pollfd p{fd, events, 0};
  // A deadline already passed gives a negative remainder, which poll() would take as "wait
  // forever"; raised to 0 it makes poll() look once and return. A hang-up or error also counts as
  // ready, and the send or recv that follows reports it.
  return ::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) == 1;
}

sockaddr_in address(const std::string& host, unsigned short port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
    throw std::invalid_argument("not an IPv4 address: " + host);
  return addr;
}

}  // namespace

raw_connection::raw_connection(unsigned short port, const std::string& host)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  const sockaddr_in addr = address(host, port);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // The text is taken before close(), which may overwrite errno.
    const std::string why = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port) + ": " + why);
  }
}

raw_connection::~raw_connection() {
  if (fd_ >= 0) ::close(fd_);
}

raw_connection::raw_connection(raw_connection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      reads_requests_(other.reads_requests_),
      closed_(other.closed_),
      pending_(std::move(other.pending_)) {}

raw_connection& raw_connection::operator=(raw_connection&& other) noexcept {
  // Without this check a self-move would close the connection's own socket.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    reads_requests_ = other.reads_requests_;
    closed_ = other.closed_;
    pending_ = std::move(other.pending_);
  }
  return *this;
}

bool raw_connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The 10 s start anew in each round, so they limit a stall and not the whole transfer.
    if (!ready(fd_, POLLOUT, clock::now() + std::chrono::seconds(10))) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would end the test
    // program.
    const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void raw_connection::shutdown_write() { ::shutdown(fd_, SHUT_WR); }

bool raw_connection::fill(clock::time_point deadline) {
  if (closed_ || !ready(fd_, POLLIN, deadline)) return false;
  char buffer[64 * 1024];
  const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    closed_ = true;  // an orderly close or a reset
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> raw_connection::read_message(std::chrono::milliseconds timeout,
                                                        bool head_only) {
  const auto deadline = clock::now() + timeout;
  message_framer message(reads_requests_, head_only);
  // length counts the bytes at the front of pending_ the framer has taken, so later rounds pass it
  // only what is new: with 100 taken and 40 more received, it sees those 40.
  std::size_t length = message.take(pending_);
  while (!message.whole()) {
    if (closed_ || !fill(deadline)) {
      // A timeout leaves pending_ as it is, and the next call frames the same bytes from the start
      // with a new framer.
      if (!closed_) return std::nullopt;
      message.end();  // a body that runs until the close is whole now
      if (!message.whole()) return std::nullopt;
      break;
    }
    length += message.take(std::string_view(pending_).substr(length));
  }
  std::string whole = pending_.substr(0, length);
  pending_.erase(0, length);
  return whole;
}

std::string raw_connection::read(std::chrono::milliseconds limit) {
  const auto deadline = clock::now() + limit;
  while (fill(deadline)) {
  }
  return std::exchange(pending_, {});
}

raw_listener::raw_listener(int backlog) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // Port 0 lets the kernel choose; getsockname() then writes the chosen port into addr.
  sockaddr_in addr = address("127.0.0.1", 0);
  socklen_t length = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd_, backlog) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
}

raw_listener::~raw_listener() { ::close(fd_); }

raw_connection raw_listener::accept(std::chrono::milliseconds timeout) {
  // The -1 makes valid() false; a failed accept4() gives the same result.
  if (!ready(fd_, POLLIN, clock::now() + timeout)) return raw_connection(-1, true);
  return raw_connection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC), true);
}

int sent_request(unsigned short port, std::string_view request, bool small_window) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (small_window) {
    // Both options are set before connect(), because the handshake already announces the segment
    // size and the first window.
    const int buffer = 4096, segment = 536;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Nothing listens on or connects through the socket, so the port can be bound again once it is
// closed. Another process may take it first, so callers need to be ready to retry.
unsigned short free_port(const std::string& host) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  unsigned short port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

std::string random_loopback_host() {
  std::random_device seed;
  std::uniform_int_distribution<int> octet(1, 254);
  return "127." + std::to_string(octet(seed)) + "." + std::to_string(octet(seed)) + "." +
         std::to_string(octet(seed));
}

}  // namespace test_support
