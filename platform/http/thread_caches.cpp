/*
 * Re-executes the running program with a glibc tunable set in its environment.
 */
#include "platform/http/thread_caches.hpp"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

namespace platform::http {

void restart_without_thread_caches(char** argv) {
  // Also ends the cycle: the restarted process finds the variable set and returns here.
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  std::array<char, PATH_MAX> self{};
  const auto n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return;
  if (::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1) != 0) return;
  ::execv(self.data(), argv);
  ::unsetenv("GLIBC_TUNABLES");  // exec failed: go on as started
}

}  // namespace platform::http
