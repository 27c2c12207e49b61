// HTTP dates (Last-Modified, If-Modified-Since).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string format_http_date(std::time_t t);

// Accepts the three forms HTTP allows: IMF-fixdate, RFC 850 and asctime. nullopt otherwise.
std::optional<std::time_t> parse_http_date(std::string_view text);

}  // namespace platform::text
