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

#include "tests/integration/bad_input/wire.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bad_input_test::Wire;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// The portal in a working directory of its own, its output on a pipe; killed at the end if
// it is still running.
class portal_process {
 public:
  portal_process(const fs::path& dir, unsigned short catalog_port) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      const std::string catalog = "ZUSCOUT__ZU-CATALOG=127.0.0.1:" + std::to_string(catalog_port);
      char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(catalog.c_str()),
                      nullptr};
      std::string exe = (fs::path(std::getenv("ZUSCOUT_BUILD_DIR")) / "zuscout").string();
      char* argv[] = {exe.data(), nullptr};
      ::execve(exe.c_str(), argv, envp);
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    const std::regex running("http server Running on http://127\\.0\\.0\\.1:(\\d+)");
    std::smatch m;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!std::regex_search(output_, m, running) && read_some(deadline)) {
    }
    if (m.empty()) throw std::runtime_error("the portal did not start:\n" + output_);
    port_ = static_cast<unsigned short>(std::stoi(m[1]));
  }
  ~portal_process() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }

  unsigned short port() const { return port_; }
  void signal(int number) const { ::kill(pid_, number); }

  // The exit status once the process ended by itself within the limit.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
  }
  std::string output() {
    while (read_some(std::chrono::steady_clock::now() + 100ms)) {
    }
    return output_;
  }

 private:
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  unsigned short port_ = 0;
  std::string output_;
  std::optional<int> status_;
};

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zuscout-signals-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "conf");
    const fs::path source = std::getenv("ZUSCOUT_SOURCE_DIR");
    for (const char* name : {"views", "static", "swagger"})
      fs::create_directory_symlink(source / name, dir_ / name);
    std::ofstream(dir_ / "conf/app.conf") << "address = 127.0.0.1\nport = 0\nthreads = 2\n"
                                             "shutdown_timeout = 10\naccess_log = access.log\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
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

  Wire idle(portal.port());  // a keep-alive connection between requests
  ASSERT_TRUE(idle.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_EQ(bad_input_test::Statuses(idle.Read(300ms)), std::vector<unsigned>{200});
  Wire ready_check(portal.port());  // a request whose head is not complete at the signal
  ASSERT_TRUE(ready_check.Send("GET /readyz HTTP/1.1\r\nHost: 127.0.0.1\r\n"));

  auto slow = std::async(std::launch::async, [port = portal.port()] {
    Wire w(port);
    w.Send(search_request);
    return w.Read(10s);
  });
  for (int i = 0; i < 200 && !searched; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(searched);
  portal.signal(SIGTERM);

  // The idle connection is closed at once; new ones are refused.
  idle.Read(2s);
  EXPECT_TRUE(idle.closed());
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) {
    refused = connection_refused(portal.port());
    if (!refused) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(refused);
  // A request that was arriving is answered, not ready, and its connection ends.
  ASSERT_TRUE(ready_check.Send("\r\n"));
  const auto readiness = ready_check.Read(2s);
  EXPECT_EQ(bad_input_test::Statuses(readiness), std::vector<unsigned>{503}) << readiness;
  EXPECT_NE(readiness.find("Connection: close"), std::string::npos) << readiness;
  EXPECT_TRUE(ready_check.closed());

  const auto answered = slow.get();
  EXPECT_EQ(bad_input_test::Statuses(answered), std::vector<unsigned>{200}) << answered;
  EXPECT_NE(answered.find("Connection: close"), std::string::npos);
  EXPECT_EQ(portal.wait_exit(5s), 0) << portal.output();
  EXPECT_NE(read_file(dir_ / "access.log").find("\"GET /search HTTP/1.1\" 200 "),
            std::string::npos);
}

// With a shutdown delay the instance keeps serving after SIGTERM, new connections included,
// while /readyz tells balancers to send no more; then it drains and exits as usual.
TEST_F(Signals, TermKeepsServingForTheShutdownDelayWhileNotReady) {
  std::ofstream(dir_ / "conf/app.conf") << "address = 127.0.0.1\nport = 0\nshutdown_delay = 2\n";
  portal_process portal(dir_, catalog_.port());
  ASSERT_EQ(bad_input_test::Get(portal.port(), "/readyz").status, 200u);
  portal.signal(SIGTERM);
  unsigned readiness = 200;
  for (int i = 0; i < 100 && readiness == 200; ++i) {
    readiness = bad_input_test::Get(portal.port(), "/readyz").status;
    if (readiness == 200) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(readiness, 503u);
  // Within the delay: a new connection, a page and its health are served.
  EXPECT_EQ(bad_input_test::Get(portal.port(), "/healthz").status, 200u);
  EXPECT_EQ(bad_input_test::Get(portal.port(), "/login").status, 200u);
  EXPECT_EQ(portal.wait_exit(5s), 0) << portal.output();
  EXPECT_TRUE(connection_refused(portal.port()));
}

TEST_F(Signals, TermGivesUpOnARequestLongerThanTheTimeout) {
  std::ofstream(dir_ / "conf/app.conf") << "address = 127.0.0.1\nport = 0\nshutdown_timeout = 1\n";
  std::atomic<bool> searched{false};
  catalog_.script([&](const test_support::catalog_call&) {
    searched = true;
    std::this_thread::sleep_for(2s);  // longer than the timeout
    return test_support::catalog_reply{200, "{}"};
  });
  portal_process portal(dir_, catalog_.port());
  Wire slow(portal.port());
  ASSERT_TRUE(slow.Send(search_request));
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
  EXPECT_EQ(bad_input_test::Get(portal.port(), "/healthz").status, 200u);
  fs::rename(dir_ / "access.log", dir_ / "access.log.1");
  portal.signal(SIGHUP);
  // The signal is handled on the server's own thread: wait until the new file exists.
  for (int i = 0; i < 100 && !fs::exists(dir_ / "access.log"); ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(bad_input_test::Get(portal.port(), "/readyz").status, 200u);

  const auto rotated = read_file(dir_ / "access.log.1");
  const auto fresh = read_file(dir_ / "access.log");
  EXPECT_NE(rotated.find("GET /healthz"), std::string::npos) << rotated;
  EXPECT_EQ(rotated.find("GET /readyz"), std::string::npos) << rotated;
  EXPECT_NE(fresh.find("GET /readyz"), std::string::npos) << fresh;
  portal.signal(SIGTERM);
  EXPECT_EQ(portal.wait_exit(5s), 0) << portal.output();
}

}  // namespace
