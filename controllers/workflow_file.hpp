// The file that keeps the latest workflow graph.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace controllers {

// Replaces the file at path with text. The text goes to a temporary file beside it, which
// is flushed to disk and renamed over it, so the file always holds one whole save even if
// the process dies mid-write. A new file gets the mode 0660 less the umask; an existing one
// keeps its mode. Writers in this process take turns. False when any step fails, with errno
// saying why; the file is then left as it was.
bool WriteGraphFile(const std::filesystem::path& path, std::string_view text);

// WriteGraphFile on a thread of its own: flushing to disk can take seconds on a busy disk,
// and must not hold up the server thread that other connections share. The error's text, or
// empty when the file was written.
boost::asio::awaitable<std::string> WriteGraphFileOffThread(const std::filesystem::path& path,
                                                            std::string_view text);

// The whole text of the file at path; nullopt when it cannot be read, with errno saying why
// (ENOENT: no graph has been saved). A save replaces the file by renaming, so a reader gets
// one whole save, never part of one.
std::optional<std::string> ReadGraphFile(const std::filesystem::path& path);

}  // namespace controllers
