// Runs the database's command-line programs (initdb, pg_ctl, pg_dump, sqlite3...) for tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace store_test {

// Runs a program to its end, its output appended to log; its exit status, -1 when it could
// not start or did not exit by itself.
int run_program(const std::vector<std::string>& args, const std::filesystem::path& log);

// The uid and gid of the user that runs what must not run as root (initdb, postgres refuse
// to); the caller's own when it is not root.
uid_t unprivileged_uid();
gid_t unprivileged_gid();

// args run as that user: through runuser when the test runs as root.
std::vector<std::string> unprivileged(std::vector<std::string> args);

}  // namespace store_test
