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

// A working directory for the portal under the system's temporary one, named by `name` and
// this process: the source tree's views/, static/ and swagger/ linked in and conf/app.conf
// holding app_conf. Removed, with what the portal wrote there, when it goes.
class portal_workdir {
 public:
  portal_workdir(const std::string& name, const std::string& app_conf);
  ~portal_workdir();
  portal_workdir(const portal_workdir&) = delete;
  portal_workdir& operator=(const portal_workdir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Replaces conf/app.conf, for the next portal started here.
  void configure(const std::string& app_conf) const;

 private:
  std::filesystem::path path_;
};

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
