// Starting the server process without glibc's per-thread malloc caches.
#pragma once

namespace platform::http {

// glibc's per-thread caches of freed blocks are never handed back by malloc_trim: after a
// burst of connections each server thread's cache pins pages all over the heap, keeping the
// resident size up long after the load. Without them the periodic trim brings it down. The
// setting is read only when a process starts, so the program starts itself once more with it
// (argv as main received it). Tunables an operator set (even an empty GLIBC_TUNABLES, as for
// running under valgrind) stand as they are; when the new start fails, this one goes on.
void restart_without_thread_caches(char** argv);

}  // namespace platform::http
