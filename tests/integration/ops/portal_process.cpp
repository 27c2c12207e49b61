/*
 * Runs the built portal as a child process in a scratch directory, where a test can read its
 * output, signal it and await its exit. The directory becomes the child's working directory, so it
 * has to outlive the process. Standard output and error share one pipe, which is drained into
 * output_ piece by piece, first to learn the port and later on request. Once the child is reaped,
 * status_ holds its result and keeps the destructor from signalling that pid again.
 */
#include "tests/integration/ops/portal_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

namespace ops_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

portal_workdir::portal_workdir(const std::string& name, const std::string& app_conf)
    : path_(fs::temp_directory_path() / ("zuscout-" + name + "-" + std::to_string(::getpid()))) {
  // Clears what an earlier run with the same pid left behind; creating the symlinks would throw on
  // existing entries.
  fs::remove_all(path_);
  fs::create_directories(path_ / "conf");
  const fs::path source = std::getenv("ZUSCOUT_SOURCE_DIR");
  for (const char* part : {"views", "static", "swagger"})
    fs::create_directory_symlink(source / part, path_ / part);
  // The compiled message catalogs come from the build.
  fs::create_directory_symlink(fs::path(std::getenv("ZUSCOUT_BUILD_DIR")) / "locale",
                               path_ / "locale");
  configure(app_conf);
}

portal_workdir::~portal_workdir() {
  std::error_code ec;
  // Removes the symlinks, not the source and build directories they point to; the error_code
  // overload keeps the destructor from throwing.
  fs::remove_all(path_, ec);
}

void portal_workdir::configure(const std::string& app_conf) const {
  std::ofstream(path_ / "conf/app.conf") << app_conf;
}

portal_process::portal_process(const fs::path& dir, unsigned short catalog_port,
                               const std::vector<std::string>& environment) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const std::string catalog = "ZUSCOUT__ZU-CATALOG=127.0.0.1:" + std::to_string(catalog_port);
    // This is the child's entire environment: settings in the tester's own shell do not reach it.
    std::vector<char*> envp{const_cast<char*>("PATH=/usr/bin:/bin"),
                            const_cast<char*>(catalog.c_str())};
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::string exe = (fs::path(std::getenv("ZUSCOUT_BUILD_DIR")) / "zuscout").string();
    char* argv[] = {exe.data(), nullptr};
    ::execve(exe.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  out_ = out[0];
  const std::regex running("http server Running on http://127\\.0\\.0\\.1:(\\d+)");
  std::smatch m;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  // The search comes before the read, so output_ stays unchanged after a match and the iterators
  // in m remain valid.
  while (!std::regex_search(output_, m, running) && read_some(deadline)) {
  }
  // A constructor that throws gets no destructor call, so the child and the pipe are cleaned up
  // here.
  if (m.empty()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
    throw std::runtime_error("the portal did not start:\n" + output_);
  }
  port_ = static_cast<unsigned short>(std::stoi(m[1]));
}

portal_process::~portal_process() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(out_);
}

void portal_process::signal(int number) const { ::kill(pid_, number); }

std::optional<int> portal_process::wait_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  // A child ended by a signal gives nullopt, just like one still running at the limit.
  if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
  return WEXITSTATUS(*status_);
}

std::string portal_process::output() {
  // Each read gets a fresh 100 ms, so this returns after that much silence or at end of file.
  while (read_some(std::chrono::steady_clock::now() + 100ms)) {
  }
  return output_;
}

bool portal_process::read_some(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  pollfd p{out_, POLLIN, 0};
  // A negative timeout would make poll wait forever, hence the check on the time left first.
  if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char buf[4096];
  const ssize_t n = ::read(out_, buf, sizeof buf);
  if (n <= 0) return false;
  output_.append(buf, static_cast<std::size_t>(n));
  return true;
}

}  // namespace ops_test
