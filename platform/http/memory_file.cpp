#include "platform/http/memory_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::http {

std::shared_ptr<const memory_file> memory_file::create(std::string_view bytes) {
  const int fd = ::memfd_create("zuscout-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Sealed, the content an answer refers to stays what it was when the answer was made.
  if (done != bytes.size() ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<const memory_file>(new memory_file(fd, bytes.size()));
}

memory_file::~memory_file() { ::close(fd_); }

}  // namespace platform::http
