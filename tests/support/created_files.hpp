// Counts the files that appear in a directory while it is watched (inotify), so that a test
// can tell that none was ever made, not only that none is left.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <stdexcept>

namespace test_support {

class created_files {
 public:
  explicit created_files(const std::filesystem::path& dir)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
      throw std::runtime_error("cannot watch " + dir.string());
  }
  ~created_files() { ::close(fd_); }
  created_files(const created_files&) = delete;
  created_files& operator=(const created_files&) = delete;

  // The files created since the last call.
  int take() {
    int count = 0;
    alignas(inotify_event) char events[4096];
    for (;;) {
      const auto n = ::read(fd_, events, sizeof events);
      if (n < 0 && errno == EAGAIN) return count;
      if (n <= 0) throw std::runtime_error("cannot read the directory watch");
      for (std::size_t at = 0; at < static_cast<std::size_t>(n); ++count)
        at += sizeof(inotify_event) + reinterpret_cast<const inotify_event*>(events + at)->len;
    }
  }

 private:
  int fd_;
};

}  // namespace test_support
