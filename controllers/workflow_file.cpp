#include "controllers/workflow_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>

namespace controllers {
namespace {

namespace fs = std::filesystem;

// A file descriptor closed when it goes out of scope; closing the lock file's releases the lock.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the outcome: a failed close may mean the data did not reach the file.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

std::string Failure(std::string_view step, const std::string& file) {
  return std::string(step) + " " + file + ": " + std::strerror(errno);
}

// Waits for the exclusive lock on lock_path, polling so that the wait has an end: a writer
// stuck elsewhere must not hold every save of this process, nor its exit, for ever.
std::string Lock(const Descriptor& lock_file, const std::string& lock_path,
                 std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  while (::flock(lock_file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Failure("lock", lock_path);
    if (std::chrono::steady_clock::now() >= deadline) {
      return "lock " + lock_path + ": another writer held it for " + std::to_string(wait.count()) +
             " ms";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
  return {};
}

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

// Unique among the writers of every process: two that ever ran unlocked could not share one.
std::string TemporaryName(const fs::path& path) {
  std::random_device random;
  const std::uint64_t draw = (std::uint64_t{random()} << 32) | random();
  return path.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(draw);
}

// Temporary files that writers killed mid-save left behind. Called under the lock, when no
// writer is at work, so every one found is stale.
void RemoveLeftovers(const fs::path& path) {
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string prefix = path.filename().string() + ".tmp.";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix)) fs::remove(it->path(), ec);
  }
}

// Makes the rename itself survive a crash.
void SyncDirectory(const fs::path& dir) {
  Descriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::string WriteGraphFile(const fs::path& path, std::string_view text,
                           std::chrono::milliseconds lock_wait) {
  const std::string lock_path = path.string() + ".lock";
  Descriptor lock_file(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660));
  if (lock_file.get() < 0) return Failure("open", lock_path);
  if (auto failed = Lock(lock_file, lock_path, lock_wait); !failed.empty()) return failed;
  RemoveLeftovers(path);

  const std::string temp = TemporaryName(path);
  Descriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660));
  if (out.get() < 0) return Failure("create", temp);
  std::string failed;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && ::fchmod(out.get(), existing.st_mode & 07777) != 0) {
    failed = Failure("set the mode of", temp);
  } else if (!WriteAll(out.get(), text) || ::fsync(out.get()) != 0 || !out.close()) {
    failed = Failure("write", temp);
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    failed = Failure("rename " + temp + " to", path.string());
  }
  if (!failed.empty()) {
    ::unlink(temp.c_str());
    return failed;
  }
  SyncDirectory(path.parent_path());
  return {};
}

boost::asio::awaitable<std::string> GraphWriter::Write(const fs::path& path,
                                                       std::string_view text) {
  namespace asio = boost::asio;
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::string)>(
      [this, &path, text](auto handler) {
        asio::post(thread_, [&path, text, handler = std::move(handler)]() mutable {
          std::string failed = WriteGraphFile(path, text);
          // Back to the request's own executor, holding no claim of outstanding work on it:
          // once the answer is out, the server may be stopped and its contexts gone before
          // this thread has let go of what it holds.
          auto home = asio::get_associated_executor(handler);
          asio::post(home, [failed = std::move(failed), handler = std::move(handler)]() mutable {
            std::move(handler)(std::move(failed));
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
