// URL paths as segments.
#pragma once

#include <string_view>
#include <vector>

namespace platform::web {

// The segments of a path without the empty ones, so leading, trailing and doubled "/" do
// not count. The views point into path.
std::vector<std::string_view> split_segments(std::string_view path);

}  // namespace platform::web
