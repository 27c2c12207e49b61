// A redis-server of a test's own: on a loopback address other than 127.0.0.1 and a port that
// was free there, in a temporary directory, stopped (and the directory removed) at the end.
// It can be paused (SIGSTOP: it takes connections but answers nothing), resumed, killed and
// started again on the same address; with `durable` it keeps every write in an append-only
// file, so a restart finds what was written before.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/redis/client.hpp"
#include "tests/support/run_to_end.hpp"

namespace test_support {

class redis_server {
 public:
  explicit redis_server(bool durable = false);
  ~redis_server();
  redis_server(const redis_server&) = delete;
  redis_server& operator=(const redis_server&) = delete;

  const std::string& host() const { return host_; }
  unsigned short port() const { return port_; }
  std::string url() const { return "redis://" + host_ + ":" + std::to_string(port_); }
  // Client options for this server with short timeouts and back-off, for tests.
  platform::redis::client_options client_options() const;

  void pause();
  void resume();
  // SIGKILL: no chance to save anything beyond what is already on disk.
  void kill();
  // Starts it again on the same address and directory, and waits until it answers.
  void start();

  // One command through a client of the test's own, its answer. Throws when there is none.
  platform::redis::reply command(std::vector<std::string> args) const;

 private:
  void stop();

  bool durable_;
  std::string host_;
  unsigned short port_ = 0;
  std::filesystem::path directory_;
  pid_t pid_ = -1;
  bool paused_ = false;
};

}  // namespace test_support
