// The file that keeps the latest workflow graph.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace controllers {

// How long a save waits for another writer's turn before it gives up.
constexpr std::chrono::milliseconds kGraphLockWait{10000};

// Replaces the file at path with text. The text goes to a temporary file beside it, which
// is flushed to disk and renamed over it, so the file always holds one whole save even if
// the process dies mid-write. A new file gets the mode 0660 less the umask; an existing one
// keeps its mode. Writers take turns by an exclusive flock on "<path>.lock", which several
// processes sharing one directory honour alike; the lock file stays for the next writer.
// Empty when the file was written, otherwise what failed; the file is then left as it was.
std::string WriteGraphFile(const std::filesystem::path& path, std::string_view text,
                           std::chrono::milliseconds lock_wait = kGraphLockWait);

// WriteGraphFile on a thread of its own: flushing to disk, or waiting for another process's
// turn, can take seconds, and must not hold up the server thread that other connections
// share. Writes take turns anyway, so one thread serves them all.
class GraphWriter {
 public:
  // The error's text, or empty when the file was written.
  boost::asio::awaitable<std::string> Write(const std::filesystem::path& path,
                                            std::string_view text);

 private:
  boost::asio::thread_pool thread_{1};
};

// The whole text of the file at path; nullopt when it cannot be read, with errno saying why
// (ENOENT: no graph has been saved). A save replaces the file by renaming, so a reader gets
// one whole save, never part of one.
std::optional<std::string> ReadGraphFile(const std::filesystem::path& path);

}  // namespace controllers
