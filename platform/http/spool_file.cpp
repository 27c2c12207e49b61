/*
 * Creates a uniquely named file for a request body and deletes it when the spool_file object goes.
 */
#include "platform/http/spool_file.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace platform::http::detail {

spool_file::~spool_file() {
  // Empty when create() never succeeded, so there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

int spool_file::create(const std::filesystem::path& directory, std::string& error) {
  static std::atomic<unsigned long long> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto name = "upload-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                      std::to_string(random() % 1000000007ull);
    auto candidate = directory / name;
    // O_EXCL fails with EEXIST if the name is taken, so an existing file is never opened; only
    // that error leads to another name.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      path_ = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) {
      error = candidate.string() + ": " + std::strerror(errno);
      return -1;
    }
  }
  error = "no free spool file name in " + directory.string();
  return -1;
}

}  // namespace platform::http::detail
