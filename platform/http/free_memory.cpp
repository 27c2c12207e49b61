#include "platform/http/free_memory.hpp"

#ifdef ZUSCOUT_JEMALLOC
#include <jemalloc/jemalloc.h>

#include <string>

// Read by jemalloc when it starts. Free pages go back after a second unused, rather than ten;
// MALLOC_CONF still overrides it.
const char* malloc_conf = "dirty_decay_ms:1000,muzzy_decay_ms:0";
#else
#include <malloc.h>
#endif

namespace platform::http {

void release_thread_cache() {
#ifdef ZUSCOUT_JEMALLOC
  ::mallctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
#endif
}

void release_free_pages() {
#ifdef ZUSCOUT_JEMALLOC
  static const std::string purge_all = "arena." + std::to_string(MALLCTL_ARENAS_ALL) + ".purge";
  ::mallctl(purge_all.c_str(), nullptr, nullptr, nullptr, 0);
#else
  ::malloc_trim(0);
#endif
}

}  // namespace platform::http
