// The Redis client against a server that answers with lies about lengths: each answer ends the
// call with an error that says what was refused, and the client holds no more than its limits
// while the server goes on sending.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/redis/client.hpp"
#include "tests/support/sanitizers.hpp"

namespace {

using namespace std::chrono_literals;

// The resident size of this process, in bytes.
std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // For "VmRSS:   2048 kB", substr(6) drops the label, stoull skips the blanks and stops at "kB",
  // and 2048 * 1024 gives 2097152 bytes.
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Answers the first command on one connection with `answer`, then sends `filler` over and over
// (up to 256 MiB) until the client goes away.
class hostile_server {
 public:
  // The port stays 0 in the address, so the system picks a free one and getsockname reads it back.
  // The socket listens before the thread starts, so a client can connect as soon as the
  // constructor returns.
  hostile_server(std::string answer, std::string filler)
      : answer_(std::move(answer)), filler_(std::move(filler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      throw std::runtime_error("hostile_server: cannot listen");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The shutdown wakes a thread still waiting in accept4 when no client ever came. The join must
  // come before the close and before the members go, since the thread uses them.
  ~hostile_server() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  unsigned short port() const { return port_; }
  std::size_t sent() const { return sent_; }

 private:
  void serve() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // Bounds each send and receive, so that the thread ends, and the destructor's join with it,
    // even if the client keeps the connection but stops reading.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char request[256];
    if (::recv(fd, request, sizeof request, 0) > 0 && send_all(fd, answer_)) {
      // sent_ includes the answer, and the limit is tested between fillers. With an empty filler
      // the connection closes right after the answer.
      while (!filler_.empty() && sent_ < 256u * 1024 * 1024 && send_all(fd, filler_)) {
      }
    }
    ::close(fd);
  }
  bool send_all(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      // send may take only a part, hence the loop. MSG_NOSIGNAL turns a connection the client has
      // closed into an error here; otherwise SIGPIPE would end the whole test program.
      const auto n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
      sent_ += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::string answer_, filler_;
  int listener_ = -1;
  unsigned short port_ = 0;
  // Atomic because the test reads it through sent() while the serving thread may still be adding
  // to it.
  std::atomic<std::size_t> sent_{0};
  std::thread thread_;
};

// Sends one command and returns the client's error text, or "answered", which matches none of the
// errors the table expects.
std::string call(unsigned short port) {
  platform::redis::client_options o;
  o.where.host = "127.0.0.1";
  o.where.port = port;
  o.answer_timeout = 3000ms;
  platform::redis::client c(o);
  // Declared after the client and so destroyed before it: whatever is still pending in the context
  // goes while the client exists.
  boost::asio::io_context context(1);
  auto answer = boost::asio::co_spawn(
      context,
      [&c]() -> boost::asio::awaitable<std::string> {
        std::vector<platform::redis::command> commands{{"HGETALL", "session"}};
        auto r = co_await c.execute(std::move(commands));
        co_return r.ok() ? "answered" : r.error;
      },
      boost::asio::use_future);
  while (answer.wait_for(0s) != std::future_status::ready) context.run_one();
  return answer.get();
}

TEST(RedisHostileServer, AnnouncedOrSentSizesBeyondTheLimitsEndTheCall) {
  const std::string megabyte(1 << 20, 'x');
  const std::string twelve_megabytes = "$12000000\r\n" + std::string(12000000, 'x') + "\r\n";
  struct row {
    const char* what;
    std::string answer, filler;
    const char* error;  // a part of the call's error
  };
  // In the third row two strings make 24000000 bytes and the third is only announced, so the
  // refusal must come from its length line. In the fourth, the second *40000 is the first element
  // of the first one, and the sizes add up to 2 + 40000 + 40000 = 80002.
  const row rows[] = {
      {"a billion elements", "*999999999\r\n", ":1\r\n", "elements (999999999 announced)"},
      {"a 2 GB string", "$2000000000\r\n", megabyte, "more than this client takes"},
      {"strings within the limit that add up past it",
       "*3\r\n" + twelve_megabytes + twelve_megabytes + "$12000000\r\n", "",
       "more than this client takes"},
      {"nested arrays whose elements add up past the limit", "*2\r\n*40000\r\n*40000\r\n", ":1\r\n",
       "elements (40000 announced)"},
      {"arrays nested without end", "*1\r\n", "*1\r\n", "nested over 16 deep"},
      {"a status that never ends", "+", megabyte, "a line of over 65536 bytes"},
      {"an element count that is no number", "*9x\r\n", "", "\"9x\" is no number"},
      {"a negative length", "$-7\r\n", "", "a string of length -7"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Measured anew for each row, so memory kept from earlier rows does not count against this
    // one.
    const std::size_t before = resident_bytes();
    hostile_server server(r.answer, r.filler);
    const std::string error = call(server.port());
    EXPECT_NE(error.find(r.error), std::string::npos)
        << error << " after " << server.sent() << " bytes";
    // A sanitizer's allocator holds on to freed memory, so the resident size would not show what
    // the client keeps.
    if (!test_support::kSanitizerAllocator) {
      // The server runs in this process and its copy of the answer, about 24 MB in the largest
      // row, counts too. The bound still lies far below the 256 MiB the server is ready to send.
      EXPECT_LT(resident_bytes(), before + 48u * 1024 * 1024)
          << "after " << server.sent() << " bytes";
    }
  }
}

}  // namespace
