// Bytes held in a sealed anonymous in-memory file: an answer body that the kernel sends to a
// socket by reference (sendfile) instead of copying it from the process for every answer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform::http {

class memory_file {
 public:
  // The bytes in a new file that nothing can change any more; null when the system cannot
  // make one (the bytes are then sent as they are).
  static std::shared_ptr<const memory_file> create(std::string_view bytes);

  ~memory_file();
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;

  int fd() const { return fd_; }
  std::size_t size() const { return size_; }

 private:
  memory_file(int fd, std::size_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::size_t size_;
};

}  // namespace platform::http
