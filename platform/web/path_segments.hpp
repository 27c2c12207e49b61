// URL paths as segments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

// The segments of a path without the empty ones, so leading, trailing and doubled "/" do
// not count. The views point into path.
std::vector<std::string_view> split_segments(std::string_view path);

// The segments of a path as received, split before each is percent-decoded, so that an
// escaped "/" stays inside its segment. nullopt on a bad escape.
std::optional<std::vector<std::string>> decode_segments(std::string_view raw_path);

}  // namespace platform::web
