/*
 * Restarts the program once with malloc settings in its environment; the new process finds the
 * variable set and returns at once.
 */
#include "platform/http/malloc_settings.hpp"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

namespace platform::http {

void restart_with_malloc_settings(char** argv) {
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  std::array<char, PATH_MAX> self{};
  // readlink adds no terminator; the spare zero byte serves as one.
  const auto n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return;
  if (::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=4194304:glibc.malloc.trim_threshold=131072", 1) != 0) return;
  ::execv(self.data(), argv);
  ::unsetenv("GLIBC_TUNABLES");  // exec failed: go on as started
}

}  // namespace platform::http
