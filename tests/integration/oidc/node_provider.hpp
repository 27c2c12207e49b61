// The demo sign-in provider (demo/oidc-provider/server.mjs) as a child process on
// test_support::sign_in_host():5556, with the callback test_support::callback_url().
#pragma once

#include <string>
#include <sys/types.h>

namespace oidc_test {

class node_provider {
 public:
  // Starts it and waits (bounded) for its "listening" line; throws when it does not come.
  explicit node_provider(const std::string& client_secret);
  ~node_provider();  // SIGTERM, then waits for it to end
  node_provider(const node_provider&) = delete;
  node_provider& operator=(const node_provider&) = delete;

  const std::string& output() const { return output_; }

 private:
  void stop();
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string output_;
};

}  // namespace oidc_test
