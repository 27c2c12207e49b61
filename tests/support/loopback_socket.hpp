// Blocking loopback TCP for tests that look at HTTP on the wire: a connection that sends raw
// bytes and reads whole messages or whatever comes, and a listener that stands in for a server.
// Every wait is bounded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

class raw_listener;

class raw_connection {
 public:
  // Connected to host:port, an IPv4 loopback address; throws when it cannot connect.
  explicit raw_connection(unsigned short port, const std::string& host = "127.0.0.1");
  ~raw_connection();
  raw_connection(raw_connection&& other) noexcept;
  raw_connection& operator=(raw_connection&& other) noexcept;

  // Takes over a socket connected elsewhere, one that reads answers.
  static raw_connection adopt(int fd) { return raw_connection(fd, false); }

  // False for what a listener's accept gives when nobody came.
  bool valid() const { return fd_ >= 0; }

  // False once the peer takes no more bytes (it answered and closed, or reset) or took none
  // for 10 s.
  bool send(std::string_view bytes);
  void shutdown_write();

  // The next whole message, framed as HTTP/1.1 frames it: an answer on a connection made here
  // (without body when head_only: the answer to a HEAD), a request on one a listener accepted.
  // nullopt when none is whole within timeout or when the peer closed before.
  std::optional<std::string> read_message(
      std::chrono::milliseconds timeout = std::chrono::seconds(5), bool head_only = false);
  // What is left unread and what arrives until the peer closes or limit has passed; closed()
  // tells which.
  std::string read(std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool closed() const { return closed_; }

 private:
  friend class raw_listener;
  raw_connection(int fd, bool reads_requests) : fd_(fd), reads_requests_(reads_requests) {}
  // Appends what arrives by deadline to pending_; false when nothing did or the peer closed.
  bool fill(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  bool reads_requests_ = false;
  bool closed_ = false;
  std::string pending_;
};

// A listening socket on a free port of 127.0.0.1.
class raw_listener {
 public:
  // A backlog of 0 lets the kernel queue one connection; later ones wait for a SYN answer.
  explicit raw_listener(int backlog = 64);
  ~raw_listener();
  raw_listener(const raw_listener&) = delete;
  raw_listener& operator=(const raw_listener&) = delete;

  unsigned short port() const { return port_; }
  // The next connection, or one that is not valid() after timeout.
  raw_connection accept(std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
};

// A socket connected to 127.0.0.1:port that has sent request, nothing read yet; -1 when it
// cannot connect or send. With small_window (a small receive buffer and segments, as a client
// far away has) the server's socket takes tens of kilobytes of an answer, not the megabytes it
// takes on loopback.
int sent_request(unsigned short port, std::string_view request, bool small_window = false);

// A port that was free on host (an IPv4 loopback address) a moment ago; 0 when none could be
// bound.
unsigned short free_port(const std::string& host);

// An address of 127.0.0.0/8 picked at random, so that servers the tests start do not meet
// another run's on the same machine.
std::string random_loopback_host();

}  // namespace test_support
