/*
 * Runs a Node script as a child process and keeps the constructor waiting until the script prints
 * its listening line or 20 seconds pass. The child's standard output and error share one pipe,
 * which the parent collects in output_. stop() ends the child and closes the pipe; the destructor
 * and a failed start both go through it, and a second call does nothing because pid_ and out_fd_
 * are reset to -1.
 */
#include "node_provider.hpp"

#include "tests/support/in_process_portal.hpp"
#include "tests/support/sign_in_host.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace oidc_test {

node_provider::node_provider(const std::string& client_secret) {
  const std::string script = test_support::source_dir() / "demo/oidc-provider/server.mjs";
  const std::string host = test_support::sign_in_host();
  const std::string port = std::to_string(test_support::sign_in_port);
  const std::string callback = test_support::callback_url();
  const std::string listening = "oidc provider listening on " + test_support::issuer_url();
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    setenv("OIDC_CLIENT_SECRET", client_secret.c_str(), 1);
    execlp("node", "node", script.c_str(), "--port", port.c_str(), "--issuer-host", host.c_str(),
           "--redirect-uri", callback.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy of the write end closed, a child that exits early gives end of file
  // here, so the loop below fails at once instead of waiting for the deadline.
  close(pipe_fds[1]);
  out_fd_ = pipe_fds[0];

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output_.find(listening) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{out_fd_, POLLIN, 0};
    char buf[4096];
    ssize_t n = left.count() > 0 && poll(&p, 1, static_cast<int>(left.count())) > 0
                    ? read(out_fd_, buf, sizeof buf)
                    : 0;
    if (n <= 0) {
      std::string seen = output_;
      // The destructor does not run when a constructor throws, so the child is ended here.
      stop();
      throw std::runtime_error("the node provider did not start:\n" + seen);
    }
    output_.append(buf, static_cast<std::size_t>(n));
  }
}

node_provider::~node_provider() { stop(); }

void node_provider::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(100 * 1000);
    // Still 0 after 50 waits of 100 ms means the child outlived SIGTERM by about 5 seconds. If the
    // loop already reaped it, this call returns -1 and no SIGKILL is sent.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (out_fd_ >= 0) close(out_fd_);
  out_fd_ = -1;
}

}  // namespace oidc_test
