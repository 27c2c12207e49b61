// Handing the memory a burst of requests freed back to the system.
//
// The server links jemalloc: its per-thread caches serve most allocations of a request without
// a lock. What those caches and the arenas keep once a burst is over stays resident, though,
// until the thread that holds it allocates again, so the server calls these now and then: each
// thread releases its own cache, and then the arenas give back their free pages.
// Builds without jemalloc (the sanitizers bring their own allocator) give back what glibc can.
#pragma once

namespace platform::http {

// Empties the calling thread's cache of freed blocks.
void release_thread_cache();

// Returns the free pages of every arena to the system.
void release_free_pages();

}  // namespace platform::http
