// Single byte ranges of static files (Range, If-Range): a 206 with the one range asked for, a
// 416 for a range that starts past the end. A Range of several ranges, or one that cannot be
// read, is answered with the whole file, as a server may.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::web {

struct byte_range {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  std::uint64_t length() const { return last - first + 1; }
};

enum class range_outcome { whole, partial, unsatisfiable };

struct range_choice {
  range_outcome outcome = range_outcome::whole;
  byte_range range;  // for partial
};

// The answer to a Range header for a representation of size bytes. If-Range (if_range) must
// name the representation by its strong ETag or equal its Last-Modified date, else the whole
// representation is sent.
range_choice choose_range(std::string_view range, std::string_view if_range, std::uint64_t size,
                          std::string_view etag, std::string_view last_modified);

// "bytes 0-99/1000", and "bytes */1000" for a 416.
std::string content_range(const byte_range& r, std::uint64_t size);
std::string unsatisfied_range(std::uint64_t size);

}  // namespace platform::web
