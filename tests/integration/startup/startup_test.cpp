// Start-up of the real executable: configuration layering and its log lines, the listening
// failure, and the failures that stop start-up.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one run of the portal left behind. A test that expects the portal to give up first asserts
// that status is set, which rules out a run that was stopped, hit the time-out or died of a
// signal.
struct run_result {
  std::string output;         // standard output and standard error together
  std::optional<int> status;  // exit status when the process ended by itself
};

// ZUSCOUT_BUILD_DIR must be set in the test's environment, because the path is built straight from
// the pointer getenv returns.
fs::path portal_executable() { return fs::path(std::getenv("ZUSCOUT_BUILD_DIR")) / "zuscout"; }

// Runs the portal in dir with exactly the given environment until it prints `until` (then it
// is stopped) or exits by itself; bounded by a time-out.
run_result run_portal(const fs::path& dir, const std::vector<std::string>& env, const std::string& until) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    // Both streams share one pipe, so the output keeps the order in which the portal wrote it; the
    // tests that compare positions of log lines rely on that.
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    // The portal finds conf/app.conf, its views and ./search.json relative to its working
    // directory, so this is what makes it use the test's own files.
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The pointers refer to the strings in env, which live until execve replaces the process. The
    // list must end with a null pointer. Nothing of the test program's own environment is passed
    // on.
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string exe = portal_executable();
    char* argv[] = {exe.data(), nullptr};
    execve(exe.c_str(), argv, envp.data());
    // Reached only if execve fails. _exit ends the child without running the exit handlers it
    // inherited from the test program.
    _exit(127);
  }
  // The parent's copy of the write end must go, or read would never report the end of the output
  // after the portal has exited.
  close(out[1]);
  run_result result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool stopped = false;
  for (;;) {
    // The time left is worked out anew each round, so the 15 s bound the whole run and not each
    // wait for output.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[4096];
    ssize_t n = read(out[0], buf, sizeof buf);
    // Zero means that every write end is closed, which normally means the portal has ended.
    if (n <= 0) break;
    result.output.append(buf, static_cast<std::size_t>(n));
    // The whole output is searched, since the text may arrive split over two reads. An empty until
    // has to be excluded because find would match it at once; with it the portal runs until it
    // exits.
    if (!until.empty() && result.output.find(until) != std::string::npos) {
      // Nothing is read after this point, so a test can count only on lines printed before the
      // awaited text.
      kill(pid, SIGTERM);
      stopped = true;
      break;
    }
  }
  if (!stopped) kill(pid, SIGKILL);  // no-op when it already ended
  // The child is reaped only here, so until now pid could not have passed to another process and
  // the signals above reached the right one.
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  close(out[0]);
  // A stopped portal's exit code is left out, since it would tell how it handles SIGTERM and not
  // how start-up went.
  if (!stopped && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  return result;
}

// Gives each test a directory of its own, named after process and test, with the least the portal
// needs to start. Tests overwrite single files and then either call start, which ends the run at
// the listening line, or call run_portal with an empty until when the portal must end by itself.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zuscout-startup-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, such as a search.json
    // that would change the result.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "conf");
    // With port 0 the system picks a free port, so a run does not fail because another program
    // holds a fixed one.
    write("conf/app.conf", "address = 127.0.0.1\nport = 0\n");
    fs::create_directories(dir_ / "views");
    write("views/index.tpl", "home");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the content is written out before
  // the portal starts. An existing file is replaced.
  void write(const std::string& name, const std::string& content) { std::ofstream(dir_ / name) << content; }
  run_result start(std::vector<std::string> env = {}) {
    env.push_back("PATH=/usr/bin:/bin");
    return run_portal(dir_, env, "http server Running on");
  }
  fs::path dir_;
};

// The position of a text in the output, or npos.
std::size_t at(const run_result& r, const std::string& text) { return r.output.find(text); }

}  // namespace

TEST_F(Startup, NoFileAndNoVariableUsesTheDefaultCatalog) {
  // A default file on the machine would be a further source of settings and could change both the
  // catalog and the log lines expected here.
  if (fs::exists("/etc/zu/search.json")) GTEST_SKIP() << "this machine has /etc/zu/search.json";
  auto r = start();
  auto none = at(r, "[I] No config file found, using env");
  // The newline is part of the expected text, so a longer value that merely starts with this one
  // does not match.
  auto value = at(r, "[I] Value for zu-catalog url : 127.0.0.1:49618\n");
  ASSERT_NE(none, std::string::npos) << r.output;
  ASSERT_NE(value, std::string::npos) << r.output;
  EXPECT_LT(none, value);
  // The route table's warning comes at initialisation, before the configuration's lines.
  const auto comments = at(r, "[W] Couldn't remove comments file: ");
  EXPECT_NE(comments, std::string::npos) << r.output;
  EXPECT_LT(comments, none) << r.output;
}

TEST_F(Startup, LocalFileSuppliesTheCatalogAndTheVariableWins) {
  if (fs::exists("/etc/zu/search.json")) GTEST_SKIP() << "this machine has /etc/zu/search.json";
  write("search.json", R"({"zu-catalog": "files.example:1234", "zu-catalog-token": "secret-token"})");
  auto from_file = start();
  EXPECT_NE(at(from_file, "[I] Local config file found ./search.json, overriding default file"), std::string::npos)
      << from_file.output;
  EXPECT_NE(at(from_file, "Value for zu-catalog url : files.example:1234\n"), std::string::npos) << from_file.output;
  EXPECT_EQ(at(from_file, "secret-token"), std::string::npos) << "the token is never logged";

  // search.json from above is still in place, so both sources now name a catalog and the variable
  // has to win.
  auto from_env = start({"ZUSCOUT__ZU-CATALOG=env.example:9"});
  EXPECT_NE(at(from_env, "Value for zu-catalog url : env.example:9\n"), std::string::npos) << from_env.output;
}

TEST_F(Startup, VariableNamesFollowTheEnvironmentRule) {
  struct row {
    std::string variable;
    std::string expected;
  };
  // The part after the prefix may be in lower case, but the prefix itself must be in upper case
  // and end in two underscores. The other two variables are ignored and the default stays.
  const row rows[] = {
      {"ZUSCOUT__zu-catalog=lower.example:1", "lower.example:1"},
      {"zuscout__zu-catalog=ignored.example:1", "127.0.0.1:49618"},
      {"ZUSCOUT_ZU-CATALOG=ignored.example:1", "127.0.0.1:49618"},
  };
  for (const auto& r : rows) {
    auto result = start({r.variable});
    EXPECT_NE(at(result, "Value for zu-catalog url : " + r.expected + "\n"), std::string::npos)
        << r.variable << "\n" << result.output;
  }
}

TEST_F(Startup, NonTextValueOrInvalidFileGivesTheDefault) {
  if (fs::exists("/etc/zu/search.json")) GTEST_SKIP() << "this machine has /etc/zu/search.json";
  // The file is valid JSON but the value is a number: it is not turned into the text "1234", the
  // default applies.
  write("search.json", R"({"zu-catalog": 1234})");
  auto number = start();
  EXPECT_NE(at(number, "Value for zu-catalog url : 127.0.0.1:49618\n"), std::string::npos) << number.output;

  // A file that cannot be parsed counts as no file at all: the log must say that none was found.
  write("search.json", "{ not json");
  auto invalid = start();
  EXPECT_NE(at(invalid, "No config file found, using env"), std::string::npos) << invalid.output;
  EXPECT_EQ(at(invalid, "Local config file found"), std::string::npos) << invalid.output;
}

TEST_F(Startup, PortTakenLogsOneCriticalLineAndExitsZero) {
  // The test takes a free port itself and keeps listening on it until the portal has exited, so
  // the portal's own attempt to listen there must fail.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  write("conf/app.conf", "address = 127.0.0.1\nport = " + std::to_string(ntohs(addr.sin_port)) + "\n");

  auto r = run_portal(dir_, {"PATH=/usr/bin:/bin"}, "");
  close(fd);
  ASSERT_TRUE(r.status) << r.output;
  // A port in use ends the portal with status 0, unlike the template and configuration errors
  // below, so only the log line tells of the failure.
  EXPECT_EQ(*r.status, 0) << r.output;
  std::size_t criticals = 0;
  for (auto pos = r.output.find("[C] "); pos != std::string::npos; pos = r.output.find("[C] ", pos + 1)) ++criticals;
  EXPECT_EQ(criticals, 1u) << r.output;
}

TEST_F(Startup, TemplateParseErrorStopsStartWithFailure) {
  // The unclosed block is in a template no request asks for, so the error has to come from parsing
  // the views at start-up.
  write("views/broken.tpl", "{{if .x}}never closed");
  auto r = run_portal(dir_, {"PATH=/usr/bin:/bin"}, "");
  ASSERT_TRUE(r.status) << r.output;
  EXPECT_NE(*r.status, 0) << r.output;
  EXPECT_NE(at(r, "[E] "), std::string::npos) << r.output;
  EXPECT_EQ(at(r, "http server Running on"), std::string::npos) << r.output;
}

TEST_F(Startup, UnparsableServerFileStopsDuringInitialisation) {
  write("conf/app.conf", "[unclosed\nport = 0\n");
  auto r = run_portal(dir_, {"PATH=/usr/bin:/bin"}, "");
  ASSERT_TRUE(r.status) << r.output;
  EXPECT_NE(*r.status, 0) << r.output;
  // The catalog line is missing because the server file is read before the layered configuration
  // is reported.
  EXPECT_EQ(at(r, "Value for zu-catalog url"), std::string::npos) << r.output;
}

TEST_F(Startup, UnknownServerSettingStopsTheStartNamingTheNearestKnownOne) {
  // One letter is missing from session_name. The misspelt setting must stop the start with a hint
  // instead of being passed over.
  write("conf/app.conf", "address = 127.0.0.1\nport = 0\nsesion_name = sid\n");
  auto r = run_portal(dir_, {"PATH=/usr/bin:/bin"}, "");
  ASSERT_TRUE(r.status) << r.output;
  EXPECT_NE(*r.status, 0) << r.output;
  EXPECT_NE(at(r,
               "[C] Unable to read conf/app.conf: conf/app.conf: unknown setting \"sesion_name\"; "
               "did you mean \"session_name\"?\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(at(r, "Value for zu-catalog url"), std::string::npos) << r.output;
}

// Other programs may share the layered sources: keys the portal does not know are no error.
TEST_F(Startup, UnknownLayeredKeysAreLeftAlone) {
  if (fs::exists("/etc/zu/search.json")) GTEST_SKIP() << "this machine has /etc/zu/search.json";
  // "zu-catalogue" differs from the known key by its ending only and must not be taken for it.
  // Unlike in conf/app.conf, an unknown key here brings neither a stop nor a changed value.
  write("search.json",
        R"({"zu-catalog": "files.example:1234", "zu-catalogue": "x", "other": {"a": 1}})");
  auto r = start({"ZUSCOUT__SOMEONE-ELSES=1", "ZUSCOUT__OTHER_NESTED=2"});
  EXPECT_NE(at(r, "Value for zu-catalog url : files.example:1234\n"), std::string::npos)
      << r.output;
  EXPECT_NE(at(r, "http server Running on"), std::string::npos) << r.output;
}

TEST_F(Startup, MalformedSaveLimitWarnsAndKeepsTheDefault) {
  // The value is no number, so the limit stays at 8388608 bytes, which is 8 * 1024 * 1024, and the
  // portal still starts.
  auto r = start({"ZUSCOUT__WORKFLOW-SAVE-LIMIT=lots"});
  const auto warning =
      at(r, "[W] workflow-save-limit \"lots\" is not a number of bytes: keeping 8388608\n");
  const auto value = at(r, "[I] Value for zu-catalog url : ");
  ASSERT_NE(warning, std::string::npos) << r.output;
  ASSERT_NE(value, std::string::npos) << r.output;
  EXPECT_LT(warning, value);
  EXPECT_NE(at(r, "http server Running on"), std::string::npos) << r.output;
}
