// The real executable in a working directory of its own, its output on a pipe; killed at the
// end if it is still running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ops_test {

class portal_process {
 public:
  // Starts build/zuscout in dir with the catalog at 127.0.0.1:catalog_port and the further
  // environment entries ("NAME=value"), and waits until it listens; throws when it does not
  // within 15 s.
  portal_process(const std::filesystem::path& dir, unsigned short catalog_port,
                 const std::vector<std::string>& environment = {});
  ~portal_process();
  portal_process(const portal_process&) = delete;
  portal_process& operator=(const portal_process&) = delete;

  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  void signal(int number) const;

  // The exit status once the process ended by itself within the limit.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);
  std::string output();

 private:
  bool read_some(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int out_ = -1;
  unsigned short port_ = 0;
  std::string output_;
  std::optional<int> status_;
};

}  // namespace ops_test
