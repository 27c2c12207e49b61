/*
 * Runs command-line programs for the tests and waits for their end. As root, a command is first
 * wrapped in runuser so that it runs as the user nobody; otherwise it runs as the caller.
 */
#include "tests/integration/store/programs.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace store_test {

namespace {

const passwd& nobody() {
  const passwd* user = getpwnam("nobody");
  if (!user) throw std::runtime_error("no user nobody to run the database as");
  return *user;
}

}  // namespace

int run_program(const std::vector<std::string>& args, const std::filesystem::path& log) {
  // posix_spawnp wants pointers to writable characters. The copies supply them and must outlive
  // the call.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Comes after the log is opened as descriptor 1, so that errors land in the same log as normal
  // output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number instead of setting errno; on failure there is no child to
  // wait for.
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

uid_t unprivileged_uid() { return geteuid() == 0 ? nobody().pw_uid : geteuid(); }
gid_t unprivileged_gid() { return geteuid() == 0 ? nobody().pw_gid : getegid(); }

std::vector<std::string> unprivileged(std::vector<std::string> args) {
  if (geteuid() != 0) return args;
  std::vector<std::string> wrapped{"runuser", "-u", nobody().pw_name, "--"};
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return wrapped;
}

}  // namespace store_test
