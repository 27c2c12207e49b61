// Memory a thread freed goes back to the system when the server asks for it.
#include "platform/http/free_memory.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/sanitizers.hpp"

namespace {

using test_support::kSanitizerAllocator;

long resident_bytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

TEST(free_memory, a_threads_freed_blocks_leave_the_resident_size) {
  if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory itself";
  constexpr std::size_t kBlock = 512, kBlocks = 128 * 1024;  // 64 MiB in the blocks a page is made of
  long before = 0, after = 0;
  // A thread of its own, like a server thread: its cache holds what it freed.
  std::thread([&] {
    std::vector<void*> blocks(kBlocks);
    for (auto& b : blocks) {
      b = std::malloc(kBlock);
      std::memset(b, 1, kBlock);
    }
    for (auto* b : blocks) std::free(b);
    before = resident_bytes();
    platform::http::release_thread_cache();
    platform::http::release_free_pages();
    after = resident_bytes();
  }).join();
  EXPECT_GT(before - after, 48L << 20) << "resident before " << before << ", after " << after;
}

}  // namespace
