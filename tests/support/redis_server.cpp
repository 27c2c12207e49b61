/*
 * Runs redis-server as a child process and drives it with signals. The constructor picks an
 * address and calls start(), which spawns the child and polls it with PING until it answers. pid_
 * is the shared state: above 0 there is a child to signal and reap, -1 means none. The address and
 * directory outlive kill(), so a later start() comes back in the same place.
 */
#include "tests/support/redis_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/loopback_socket.hpp"

extern char** environ;

namespace test_support {

namespace {

// A socket address for host:port.
sockaddr_in socket_address(const std::string& host, unsigned short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  return a;
}

// Whether a PING to host:port is answered with PONG.
bool answers(const std::string& host, unsigned short port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = socket_address(host, port);
  bool pong = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    // The command as Redis reads it on the wire: an array of one element, a string of 4 bytes.
    const std::string ping = "*1\r\n$4\r\nPING\r\n";
    char buffer[16] = {};
    pong = write(fd, ping.data(), ping.size()) == static_cast<ssize_t>(ping.size()) &&
           read(fd, buffer, sizeof buffer - 1) > 0 && std::string(buffer).rfind("+PONG", 0) == 0;
  }
  close(fd);
  return pong;
}

}  // namespace

redis_server::redis_server(bool durable) : durable_(durable) {
  char pattern[] = "/tmp/zuscout-redis-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  // A start that fails leaves pid_ at -1, either set by start() or by stop() after a server that
  // stayed silent, and that keeps the loop going.
  for (int attempt = 0; attempt < 10 && pid_ < 0; ++attempt) {
    host_ = test_support::random_loopback_host();
    port_ = test_support::free_port(host_);
    if (port_ == 0) continue;
    try {
      start();
    } catch (const std::exception&) {
      stop();  // the port was taken in between: another address
    }
  }
  if (pid_ < 0) {
    // The destructor does not run when a constructor throws, so the directory is removed here.
    std::filesystem::remove_all(directory_);
    throw std::runtime_error("redis-server did not start");
  }
}

redis_server::~redis_server() {
  stop();
  // The error_code overload reports a failure without throwing, which in a destructor would end
  // the program.
  std::error_code ec;
  std::filesystem::remove_all(directory_, ec);
}

platform::redis::client_options redis_server::client_options() const {
  platform::redis::client_options o;
  o.where = {host_, port_, 0};
  o.connect_timeout = std::chrono::milliseconds(300);
  o.answer_timeout = std::chrono::milliseconds(300);
  o.first_retry = std::chrono::milliseconds(50);
  o.last_retry = std::chrono::milliseconds(400);
  return o;
}

void redis_server::start() {
  if (pid_ > 0) return;
  const std::string port = std::to_string(port_);
  const std::string dir = directory_.string();
  // An empty --save turns snapshots off, leaving the append-only file as the one way data gets to
  // disk.
  std::vector<std::string> args{"redis-server", "--port", port, "--bind", host_, "--dir", dir,
                                "--save", "", "--logfile", "redis.log", "--daemonize", "no",
                                "--appendonly", durable_ ? "yes" : "no"};
  if (durable_) {
    args.push_back("--appendfsync");
    args.push_back("always");
  }
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete by now and outlive the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "redis-server", nullptr, nullptr, argv.data(), environ) != 0) {
    // A failed spawn leaves pid_ unspecified, and stop() would signal whatever it held.
    pid_ = -1;
    throw std::runtime_error("redis-server could not be run (is it installed?)");
  }
  for (int i = 0; i < 100; ++i) {
    if (answers(host_, port_)) return;
    int status = 0;
    // waitpid() returns the pid once the child has ended, for instance because its port was taken,
    // and reaps it too. 100 rounds of 50 ms make the 5 s.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("redis-server ended at start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("redis-server did not answer within 5 s");
}

void redis_server::pause() {
  ::kill(pid_, SIGSTOP);
  paused_ = true;
}

void redis_server::resume() {
  ::kill(pid_, SIGCONT);
  paused_ = false;
}

void redis_server::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // SIGKILL also ends a paused process, so no resume is needed; waiting for it means the old
  // server is gone before start() can run.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  paused_ = false;
}

void redis_server::stop() {
  if (pid_ <= 0) return;
  // A stopped process does not act on SIGTERM until it is continued.
  if (paused_) resume();
  ::kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // If the loop above has reaped the child, this call returns -1 and not 0, so SIGKILL goes only
  // to a server still running after about 5 s.
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

platform::redis::reply redis_server::command(std::vector<std::string> args) const {
  platform::redis::client c(client_options());
  std::vector<platform::redis::command> commands{std::move(args)};
  auto r = run_to_end(c.execute(std::move(commands)));
  if (!r.ok()) throw std::runtime_error(r.error);
  return r.replies.front();
}

}  // namespace test_support
