// Raw bytes over loopback TCP, for requests no well-behaved client would send.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bad_input_test {

class Wire {
 public:
  explicit Wire(unsigned short port);  // connected to 127.0.0.1:port; throws when it cannot
  ~Wire();
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  // False once the peer takes no more bytes (it answered and closed, or reset).
  bool Send(std::string_view bytes);
  // What arrives until the peer closes or `limit` has passed; closed() tells which.
  std::string Read(std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool closed() const { return closed_; }

 private:
  int fd_;
  bool closed_ = false;
};

// The status of each complete answer in a stream of answers (bodies framed by Content-Length).
std::vector<unsigned> Statuses(std::string_view bytes);

// One request on a fresh connection; the bytes received until the server closes.
std::string Exchange(unsigned short port, std::string_view request);

// A GET on a fresh connection: the status of the answer (0 unless exactly one came) and its body.
struct Answer {
  unsigned status = 0;
  std::string body;
};
Answer Get(unsigned short port, const std::string& target);

}  // namespace bad_input_test
