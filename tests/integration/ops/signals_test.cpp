// The real executable and its signals: a graceful shutdown on SIGTERM while a request waits on
// a slow catalog, and the access log reopened on SIGHUP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/integration/ops/portal_process.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test_support;
using ops_test::portal_process;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only ECONNREFUSED counts as refused: a successful connect and any other error both give false.
// The errno test sits in the same expression as connect because the close that follows could
// overwrite errno.
bool connection_refused(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool refused =
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == ECONNREFUSED;
  ::close(fd);
  return refused;
}

class Signals : public ::testing::Test {
 protected:
  const ops_test::portal_workdir workdir_{
      std::string("signals-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
      "address = 127.0.0.1\nport = 0\nthreads = 2\n"
      "shutdown_timeout = 10\naccess_log = access.log\n"};
  const fs::path& dir_ = workdir_.path();
  test_support::scripted_catalog catalog_;
};

constexpr const char* search_request = "GET /search?q=slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST_F(Signals, TermFinishesTheRequestInFlightRefusesNewConnectionsAndExitsZero) {
  std::atomic<bool> searched{false};
  catalog_.script([&](const test_support::catalog_call& call) {
    if (call.target.starts_with("/v1/search/")) {
      searched = true;
      std::this_thread::sleep_for(
          1500ms);  // the catalog is slow: the search is in flight at the signal
    }
    return test_support::catalog_reply{200, "{}"};
  });
  portal_process portal(dir_, catalog_.port());

  raw_connection idle(portal.port());  // a keep-alive connection between requests
  ASSERT_TRUE(idle.send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_EQ(statuses(idle.read(300ms)), std::vector<unsigned>{200});
  raw_connection ready_check(portal.port());  // a request whose head is not complete at the signal
  ASSERT_TRUE(ready_check.send("GET /readyz HTTP/1.1\r\nHost: 127.0.0.1\r\n"));

  auto slow = std::async(std::launch::async, [port = portal.port()] {
    raw_connection w(port);
    w.send(search_request);
    return w.read(10s);
  });
  for (int i = 0; i < 200 && !searched; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(searched);
  portal.signal(SIGTERM);

  // The idle connection is closed at once; new ones are refused.
  idle.read(2s);
  EXPECT_TRUE(idle.closed());
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) {
    refused = connection_refused(portal.port());
    if (!refused) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(refused);
  // A request that was arriving is answered, not ready, and its connection ends.
  ASSERT_TRUE(ready_check.send("\r\n"));
  const auto readiness = ready_check.read(2s);
  EXPECT_EQ(statuses(readiness), std::vector<unsigned>{503}) << readiness;
  EXPECT_NE(readiness.find("Connection: close"), std::string::npos) << readiness;
  EXPECT_TRUE(ready_check.closed());

  const auto answered = slow.get();
  EXPECT_EQ(statuses(answered), std::vector<unsigned>{200}) << answered;
  EXPECT_NE(answered.find("Connection: close"), std::string::npos);
  EXPECT_EQ(portal.wait_exit(5s), 0) << portal.output();
  EXPECT_NE(read_file(dir_ / "access.log").find("\"GET /search HTTP/1.1\" 200 "),
            std::string::npos);
}

// With a shutdown delay the instance keeps serving after SIGTERM, new connections included,
// while /readyz tells balancers to send no more; then it drains and exits as usual.
TEST_F(Signals, TermKeepsServingForTheShutdownDelayWhileNotReady) {
  workdir_.configure("address = 127.0.0.1\nport = 0\nshutdown_delay = 2\n");
  portal_process portal(dir_, catalog_.port());
  ASSERT_EQ(exchange(portal.port(), "GET", "/readyz").status, 200u);
  portal.signal(SIGTERM);
  unsigned readiness = 200;
  for (int i = 0; i < 100 && readiness == 200; ++i) {
    readiness = exchange(portal.port(), "GET", "/readyz").status;
    if (readiness == 200) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(readiness, 503u);
  // Within the delay: a new connection, a page and its health are served.
  EXPECT_EQ(exchange(portal.port(), "GET", "/healthz").status, 200u);
  EXPECT_EQ(exchange(portal.port(), "GET", "/login").status, 200u);
  EXPECT_EQ(portal.wait_exit(5s), 0) << portal.output();
  EXPECT_TRUE(connection_refused(portal.port()));
}

TEST_F(Signals, TermGivesUpOnARequestLongerThanTheTimeout) {
  workdir_.configure("address = 127.0.0.1\nport = 0\nshutdown_timeout = 1\n");
  std::atomic<bool> searched{false};
  catalog_.script([&](const test_support::catalog_call&) {
    searched = true;
    std::this_thread::sleep_for(2s);  // longer than the timeout
    return test_support::catalog_reply{200, "{}"};
  });
  portal_process portal(dir_, catalog_.port());
  raw_connection slow(portal.port());
  ASSERT_TRUE(slow.send(search_request));
  for (int i = 0; i < 200 && !searched; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(searched);
  const auto signalled = std::chrono::steady_clock::now();
  portal.signal(SIGTERM);
  EXPECT_EQ(portal.wait_exit(1900ms), 0) << portal.output();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1900ms);
  EXPECT_NE(portal.output().find("[W] shutdown: 1 connection(s) still busy after the timeout"),
            std::string::npos)
      << portal.output();
}

TEST_F(Signals, HupReopensTheAccessLog) {
  catalog_.answer({200, "{}"});
  portal_process portal(dir_, catalog_.port());
  EXPECT_EQ(exchange(portal.port(), "GET", "/healthz").status, 200u);
  fs::rename(dir_ / "access.log", dir_ / "access.log.1");
  portal.signal(SIGHUP);
  // The signal is handled on the server's own thread: wait until the new file exists.
  for (int i = 0; i < 100 && !fs::exists(dir_ / "access.log"); ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(exchange(portal.port(), "GET", "/readyz").status, 200u);

  const auto rotated = read_file(dir_ / "access.log.1");
  const auto fresh = read_file(dir_ / "access.log");
  EXPECT_NE(rotated.find("GET /healthz"), std::string::npos) << rotated;
  EXPECT_EQ(rotated.find("GET /readyz"), std::string::npos) << rotated;
  EXPECT_NE(fresh.find("GET /readyz"), std::string::npos) << fresh;
  portal.signal(SIGTERM);
  EXPECT_EQ(portal.wait_exit(5s), 0) << portal.output();
}

}  // namespace
