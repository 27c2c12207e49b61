// Starting the server process with the glibc malloc settings that let a burst's memory go back.
#pragma once

namespace platform::http {

// Two glibc defaults keep the resident size up long after a burst of connections:
// - the per-thread caches of freed blocks, which malloc_trim never hands back: each server
//   thread's cache pins pages all over the heap. They are switched off.
// - the sliding mmap threshold: once a block larger than 128 KiB (a large catalog answer) is
//   freed, glibc serves blocks up to that size from the heap and lets the top of every thread's
//   arena grow to twice that before it gives it back. malloc_trim does not shrink those tops,
//   so a few MiB stayed in each of the server threads' arenas.
// Fixed thresholds replace it: blocks under 4 MiB (every catalog answer and its record lists)
// come from the arenas, so the large ones are not mapped and unmapped each time (which all
// threads wait on), and a free gives back an arena's top beyond glibc's initial 128 KiB.
// The settings are read only when a process starts, so the program starts itself once more
// with them (argv as main received it). Tunables an operator set (even an empty
// GLIBC_TUNABLES, as for running under valgrind) stand as they are; when the new start fails,
// this one goes on.
void restart_with_malloc_settings(char** argv);

}  // namespace platform::http
