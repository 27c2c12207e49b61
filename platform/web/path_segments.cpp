/*
 * Cuts a path at each "/" into views, and builds the decoded form from those views as strings of
 * their own.
 */
#include "platform/web/path_segments.hpp"

#include <algorithm>

#include "platform/http/codec.hpp"

namespace platform::web {

std::vector<std::string_view> split_segments(std::string_view path) {
  std::vector<std::string_view> out;
  // n slashes make at most n + 1 segments, so out does not reallocate: "/a//b" reserves 4 and
  // fills 2.
  out.reserve(static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1);
  while (!path.empty()) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    if (!part.empty()) out.push_back(part);
    // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing off and the
    // last part would repeat forever.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

std::optional<std::vector<std::string>> decode_segments(std::string_view raw_path) {
  std::vector<std::string> out;
  for (auto part : split_segments(raw_path)) {
    auto decoded = http::path_unescape(part);
    if (!decoded) return std::nullopt;
    out.push_back(std::move(*decoded));
  }
  return out;
}

}  // namespace platform::web
