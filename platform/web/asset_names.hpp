// Content-stamped file names: "site.css" with content digest 3f2a9c1e... is served as
// "site.3f2a9c1e.css" too, so such a name never changes its content and caches keep it for good.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

inline constexpr std::size_t digest_length = 16;  // hex digits, of SHA-256
inline constexpr std::size_t stamp_length = 8;    // the digest's first hex digits

// The first digest_length lower-case hex digits of the SHA-256 of content.
std::string content_digest(std::string_view content);

// path with the first stamp_length digits of digest put before the extension of its last
// segment ("/static/css/site.css" -> "/static/css/site.3f2a9c1e.css"); unchanged when that
// segment has no extension or is a dot file.
std::string stamped_path(std::string_view path, std::string_view digest);

struct stamp_split {
  std::string name;        // "site.css"
  std::string_view stamp;  // "3f2a9c1e"
};
// The unstamped name and the stamp of a stamped file name ("site.3f2a9c1e.css"); nullopt for
// any other name.
std::optional<stamp_split> split_stamp(std::string_view file_name);

}  // namespace platform::web
