#include "controllers/workflow_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <cstring>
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
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) ok = false, failure = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, failure = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = failure;
    return false;
  }
  SyncDirectory(path.parent_path());
  return true;
}

boost::asio::awaitable<std::string> WriteGraphFileOffThread(const std::filesystem::path& path,
                                                            std::string_view text) {
  namespace asio = boost::asio;
  // Writes take turns anyway, so one thread serves them all.
  static asio::thread_pool writer(1);
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::string)>(
      [&path, text](auto handler) {
        asio::post(writer, [&path, text, handler = std::move(handler)]() mutable {
          std::string written = WriteGraphFile(path, text) ? "" : std::strerror(errno);
          // Back to the request's own executor, holding no claim of outstanding work on it:
          // once the answer is out, the server may be stopped and its contexts gone before
          // this thread has let go of what it holds.
          auto home = asio::get_associated_executor(handler);
          asio::post(home, [written = std::move(written), handler = std::move(handler)]() mutable {
            std::move(handler)(std::move(written));
          });
        });
      },
      asio::use_awaitable);
}

std::optional<std::string> ReadGraphFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[64 * 1024];
  while (ssize_t n = ::read(fd, chunk, sizeof chunk)) {
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      int failure = errno;
      ::close(fd);
      errno = failure;
      return std::nullopt;
    }
  }
  ::close(fd);
  return text;
}

}  // namespace controllers
