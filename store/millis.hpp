// Times as the database keeps them: milliseconds since 1970, UTC.
#pragma once

#include <chrono>
#include <cstdint>

#include "store/records.hpp"

namespace store {

inline std::int64_t to_millis(time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

inline time_point from_millis(std::int64_t ms) {
  return time_point(
      std::chrono::duration_cast<time_point::duration>(std::chrono::milliseconds(ms)));
}

inline std::int64_t now_millis() { return to_millis(std::chrono::system_clock::now()); }

}  // namespace store
