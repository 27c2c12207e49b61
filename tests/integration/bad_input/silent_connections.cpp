#include "tests/integration/bad_input/silent_connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace bad_input_test {
namespace {

// Every descriptor beyond these stays free for the process's own use.
constexpr rlim_t kReserve = 512;

bool WriteInt(int fd, int value) { return ::write(fd, &value, sizeof value) == sizeof value; }

// The answer of the child, or -1 when none comes within the limit.
int ReadInt(int fd, int limit_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, limit_ms) != 1) return -1;
  int value = -1;
  return ::read(fd, &value, sizeof value) == sizeof value ? value : -1;
}

// The child: only system calls after fork, on memory set up before it.
[[noreturn]] void Hold(const sockaddr_in& address, std::vector<pollfd>& fds, int commands,
                       int answers) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  const timeval connect_limit{5, 0};
  int opened = 0;
  for (auto& p : fds) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) break;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connect_limit, sizeof connect_limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      break;
    }
    p = {fd, POLLIN | POLLRDHUP, 0};
    ++opened;
  }
  WriteInt(answers, opened);
  char command;
  while (::read(commands, &command, 1) == 1) {
    // Nothing is ever sent to a connection that sent nothing: readable means closed or reset.
    int open = 0;
    if (::poll(fds.data(), static_cast<nfds_t>(opened), 0) >= 0) {
      for (int i = 0; i < opened; ++i) open += fds[i].revents == 0;
    }
    WriteInt(answers, open);
  }
  ::_exit(0);
}

}  // namespace

int ConnectionsAllowed() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max <= kReserve) return 0;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_max - kReserve, 1 << 20));
}

SilentConnections::SilentConnections(unsigned short port, int count) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<pollfd> fds(static_cast<std::size_t>(count));
  int commands[2], answers[2];
  if (::pipe(commands) != 0) throw std::runtime_error("no pipe");
  if (::pipe(answers) != 0) throw std::runtime_error("no pipe");
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("no child process");
  if (child_ == 0) {
    ::close(commands[1]);
    ::close(answers[0]);
    Hold(address, fds, commands[0], answers[1]);
  }
  ::close(commands[0]);
  ::close(answers[1]);
  to_child_ = commands[1];
  from_child_ = answers[0];
  opened_ = std::max(0, ReadInt(from_child_, 120'000));
}

int SilentConnections::StillOpen() {
  if (::write(to_child_, "?", 1) != 1) return -1;
  return ReadInt(from_child_, 30'000);
}

SilentConnections::~SilentConnections() {
  ::close(to_child_);  // the child's read ends, and so does the child
  ::close(from_child_);
  int status = 0;
  for (int i = 0; i < 100 && ::waitpid(child_, &status, WNOHANG) == 0; ++i) ::usleep(50'000);
  if (::waitpid(child_, &status, WNOHANG) == 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, &status, 0);
  }
}

}  // namespace bad_input_test
