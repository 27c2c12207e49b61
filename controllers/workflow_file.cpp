#include "controllers/workflow_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <mutex>
#include <string>

namespace controllers {
namespace {

std::mutex graph_file_mutex;

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself survive a crash.
void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteGraphFile(const std::filesystem::path& path, std::string_view text) {
  std::lock_guard lock(graph_file_mutex);
  const std::string temp = path.string() + ".tmp";
  // A temporary file left by a crash may carry another mode: start afresh, so that the
  // creation mode (and with it the umask) applies.
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  if (fd < 0) return false;
  bool ok = true;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(path.parent_path());
  return true;
}

boost::asio::awaitable<bool> WriteGraphFileOffThread(const std::filesystem::path& path,
                                                     std::string_view text) {
  // Writes take turns anyway, so one thread serves them all.
  static boost::asio::thread_pool writer(1);
  co_return co_await boost::asio::co_spawn(
      writer, [&]() -> boost::asio::awaitable<bool> { co_return WriteGraphFile(path, text); },
      boost::asio::use_awaitable);
}

}  // namespace controllers
