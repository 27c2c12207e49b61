// The zu-catalog-demo program itself: options, exit codes, start-up line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "fixture.hpp"
#include "tests/support/http_exchange.hpp"

extern char** environ;

namespace {

// Falls back to the current directory when ZUSCOUT_BUILD_DIR is not set.
std::string program() {
  const char* dir = std::getenv("ZUSCOUT_BUILD_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/zu-catalog-demo";
}

// A started zu-catalog-demo with its standard output and error on pipes; killed at the end.
class demo_process {
 public:
  explicit demo_process(std::vector<std::string> args) {
    int out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the child. It holds only the copies that
    // the dup2 actions place on descriptors 1 and 2, since dup2 clears that flag on the copy.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    args.insert(args.begin(), program());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the program name has to be inserted before
    // this loop and args must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Returns an error number instead of setting errno. The path is used as given, without a PATH
    // search, and the child inherits this process's environment.
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) throw std::runtime_error("cannot start " + program());
  }
  ~demo_process() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // Reads standard output until it holds a line matching the pattern, or the timeout.
  std::optional<std::smatch> wait_for_line(const std::regex& pattern,
                                           std::chrono::seconds timeout) {
    // One deadline covers all reads, so output that keeps arriving without a match cannot extend
    // the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::size_t start = 0;
      for (std::size_t end; (end = stdout_.find('\n', start)) != std::string::npos;
           start = end + 1) {
        // Stored in lines_ before matching because the returned match refers to this string and
        // not to a copy. Use the match before the next call, which may grow the vector and move
        // its strings.
        lines_.push_back(stdout_.substr(start, end - start));
        std::smatch m;
        if (std::regex_match(lines_.back(), m, pattern)) {
          // Removes the matched line and those before it; later output stays buffered for the next
          // call.
          stdout_.erase(0, end + 1);
          return m;
        }
      }
      // Keeps an unfinished last line for the next read. With "a\nb\nc" buffered and no match,
      // start is 4 and only "c" remains.
      stdout_.erase(0, start);
      if (!read_some(out_, stdout_, deadline)) break;
    }
    return std::nullopt;
  }

  // Waits for the exit and collects both streams; the exit code, or -1 on a time-out.
  int wait_exit(std::string& out, std::string& err, std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Ends at end of file, which comes when the child exits, because the constructor closed this
    // process's write ends. It also ends at the deadline.
    while (read_some(out_, out, deadline)) {
    }
    while (read_some(err_, err, deadline)) {
    }
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // The child has been reaped, so its id may be reused; clearing it keeps the destructor
        // from signalling another process.
        pid_ = -1;
        // Death by a signal gives -1 as well, the same result as a time-out.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10000);
    }
    return -1;
  }

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static bool read_some(int fd, std::string& into, std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // A wait that runs out and a failed poll look the same to callers as the end of the stream:
    // false means there is nothing more to read.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string stdout_;
  std::vector<std::string> lines_;
};

TEST(demo_process_test, help_and_bad_options) {
  struct row {
    std::vector<std::string> args;
    int exit_code;
    std::string out_has, err_has;
  };
  // Bad options exit with 2 and a hint to --help, while valid options with an unreadable data file
  // exit with 1 and no hint.
  for (const auto& r : std::vector<row>{
           {{"--help"}, 0, "--workspace-file FILE", ""},
           {{"--bogus"}, 2, "", "zu-catalog-demo: unknown option --bogus (see --help)\n"},
           {{"--port", "x"}, 2, "", "zu-catalog-demo: bad value for --port: \"x\" (see --help)\n"},
           {{"--port", "0", "--data", "/nonexistent/data.json"},
            1,
            "",
            "zu-catalog-demo: cannot read /nonexistent/data.json\n"},
       }) {
    demo_process p(r.args);
    std::string out, err;
    EXPECT_EQ(p.wait_exit(out, err, std::chrono::seconds(20)), r.exit_code) << r.args[0];
    EXPECT_NE(out.find(r.out_has), std::string::npos) << out;
    EXPECT_NE(err.find(r.err_has), std::string::npos) << err;
  }
}

TEST(demo_process_test, prints_where_it_listens_and_logs_each_request) {
  demo_test::data_dir dir;
  // Port 0 lets the system choose a free port, so test runs do not collide; the start-up line then
  // tells which one it is.
  demo_process p({"--port", "0", "--data", dir.data_file().string()});
  auto listening =
      p.wait_for_line(std::regex("zu-catalog-demo listening on http://127\\.0\\.0\\.1:([0-9]+)"),
                      std::chrono::seconds(20));
  ASSERT_TRUE(listening) << "no start-up line";
  auto port = static_cast<unsigned short>(std::stoi((*listening)[1].str()));
  EXPECT_EQ(test_support::exchange(port, "GET", "/v1/data/d-ocean").status, 200u);
  // The log line travels through a pipe apart from the HTTP response, so it may arrive later and
  // is waited for. The pattern must match the whole line, including the time stamp with
  // milliseconds and the duration.
  EXPECT_TRUE(p.wait_for_line(
      std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} \[I\] GET /v1/data/d-ocean 200 \d+ ms)"),
      std::chrono::seconds(10)));
}

}  // namespace
