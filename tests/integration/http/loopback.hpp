// Blocking loopback sockets for tests: a listener that records what clients send, and a
// client connection that sends raw bytes. Every read is bounded by a receive timeout.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace http_test {

using namespace std::chrono_literals;

// One connected socket.
class raw_socket {
 public:
  explicit raw_socket(int fd = -1) : fd_(fd) {}
  ~raw_socket();
  raw_socket(raw_socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  raw_socket& operator=(raw_socket&& other) noexcept;

  static raw_socket connect(unsigned short port);
  bool valid() const { return fd_ >= 0; }

  bool send(std::string_view bytes);
  // One request or response head plus the body its Content-Length announces; nullopt on
  // timeout or when the peer closed before a whole message arrived.
  std::optional<std::string> read_message(std::chrono::milliseconds timeout = 5s, bool head_only = false);
  // Everything until the peer closes; nullopt when it does not close within timeout.
  std::optional<std::string> read_until_closed(std::chrono::milliseconds timeout = 5s);
  void shutdown_write();

 private:
  bool fill(std::chrono::steady_clock::time_point deadline);
  int fd_;
  std::string pending_;
};

// A listening socket on 127.0.0.1 and a free port.
class raw_listener {
 public:
  // A backlog of 0 lets the kernel queue one connection; later ones wait for a SYN answer.
  explicit raw_listener(int backlog = 64);
  ~raw_listener();
  unsigned short port() const { return port_; }
  // The next connection, or an invalid socket after timeout.
  raw_socket accept(std::chrono::milliseconds timeout = 5s);

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
};

// The value of a header in a raw message head (case-insensitive name); empty when absent.
std::string header_value(std::string_view message, std::string_view name);
// The body after the blank line.
std::string body_of(std::string_view message);
// "HTTP/1.1 200 OK" -> 200; 0 when unparseable.
unsigned status_of(std::string_view message);

}  // namespace http_test
