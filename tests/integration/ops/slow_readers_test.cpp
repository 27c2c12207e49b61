// Clients that ask for a large page and never read it: the real executable keeps nothing of the
// page for them beyond what their sockets took, and lets them go after its write timeout.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/ops/portal_process.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"
#include "tests/support/sanitizers.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kReaders = 400;
const std::string kPage = "/details/data/big";

// The resident size of a process, in bytes.
std::size_t resident_bytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// The portal's count of open client connections, from /metrics.
int open_connections(unsigned short port) {
  const auto metrics = test_support::exchange(port, "GET", "/metrics");
  std::smatch m;
  static const std::regex gauge("\nhttp_open_connections ([0-9.e+]+)");
  if (!std::regex_search(metrics.body, m, gauge)) return -1;
  return static_cast<int>(std::stod(m[1]));
}

// A connection that sends one request and then reads nothing. Its small receive buffer and
// segments, as a client far away would have, keep the portal's socket from taking the page
// into the kernel (on loopback it takes megabytes).
class non_reader {
 public:
  non_reader(unsigned short port, const std::string& request) {
    fd_ = test_support::sent_request(port, request, true);
    if (fd_ < 0) throw std::runtime_error("non_reader: cannot send");
  }
  ~non_reader() { ::close(fd_); }
  non_reader(const non_reader&) = delete;
  non_reader& operator=(const non_reader&) = delete;

  // Whether the answer began arriving within the limit (nothing of it is read).
  bool answered_within(std::chrono::milliseconds limit) const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
  }

 private:
  int fd_ = -1;
};

class SlowReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // A record whose page is about a megabyte: its description shows twice.
    std::string description;
    while (description.size() < 512 * 1024) description += "a long description ";
    catalog_.answer({200, R"({"ID":"big","name":"Big","description":")" + description + "\"}"});
  }

  // A working directory for a portal that lets a client go after write_timeout.
  static ops_test::portal_workdir workdir(std::chrono::seconds write_timeout) {
    return {"slow-readers", "address = 127.0.0.1\nport = 0\nthreads = 2\nwrite_timeout = " +
                                std::to_string(write_timeout.count()) + "\n"};
  }

  // Readers that have each sent a request for the large page and read nothing since.
  std::vector<std::unique_ptr<non_reader>> readers(unsigned short port, int count) {
    // One after another, so that what is measured is what the portal holds for the clients,
    // not the pages it is rendering at once.
    const std::string request = "GET " + kPage + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<non_reader>> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(std::make_unique<non_reader>(port, request));
      EXPECT_TRUE(out.back()->answered_within(5s)) << "reader " << i;
    }
    return out;
  }

  test_support::scripted_catalog catalog_;
};

TEST_F(SlowReaders, FourHundredHoldLittleMemory) {
  // Under a sanitizer the portal's memory is the sanitizer's.
  if (test_support::kSanitizerAllocator) GTEST_SKIP() << "measures the portal's resident memory";
  // A timeout none of them reaches while measured.
  const auto dir = workdir(120s);
  ops_test::portal_process portal(dir.path(), catalog_.port());
  const auto whole = test_support::exchange(portal.port(), "GET", kPage);
  ASSERT_EQ(whole.status, 200u);
  ASSERT_GT(whole.body.size(), 1000u * 1000) << "the page is large";

  const auto held_open = readers(portal.port(), kReaders);
  EXPECT_GE(open_connections(portal.port()), kReaders);
  const std::size_t held = resident_bytes(portal.pid());
  EXPECT_LT(held, 100u * 1024 * 1024)
      << kReaders << " readers of " << whole.body.size() << " bytes each";
  std::cout << "resident with " << kReaders << " readers of " << whole.body.size()
            << " bytes each: " << held / (1024 * 1024) << " MiB\n";
}

TEST_F(SlowReaders, EveryOneIsLetGoAfterTheWriteTimeout) {
  constexpr auto kWriteTimeout = 1s;
  const auto dir = workdir(kWriteTimeout);
  ops_test::portal_process portal(dir.path(), catalog_.port());
  const auto held_open = readers(portal.port(), 50);
  const auto all_answered = std::chrono::steady_clock::now();

  // Let go once the write timeout has passed without a byte taken; bounded wait.
  int open = open_connections(portal.port());
  while (open > 1 && std::chrono::steady_clock::now() < all_answered + kWriteTimeout + 10s) {
    std::this_thread::sleep_for(100ms);
    open = open_connections(portal.port());
  }
  EXPECT_EQ(open, 1) << "only the metrics request itself";
  EXPECT_EQ(test_support::exchange(portal.port(), "GET", kPage).status, 200u)
      << "and the portal serves on";
}

}  // namespace
