// Short texts the server hands a browser to bring back, such as a cookie: sealed with
// HMAC-SHA256 under a server key, so the browser can neither alter them nor keep them past
// their expiry, which the seal covers.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

using wall_clock = std::chrono::system_clock;

// URL-safe text: <value in base64url>.<expiry, seconds since the epoch>.<MAC in base64url>.
// The purpose enters the MAC, so a value sealed for one use is refused for another.
std::string seal(std::string_view key, std::string_view purpose, std::string_view value,
                 wall_clock::time_point expires);

// The value when the seal is whole, made for this purpose under this key, and not expired at
// `now`; nullopt otherwise.
std::optional<std::string> unseal(std::string_view key, std::string_view purpose,
                                  std::string_view sealed, wall_clock::time_point now);

}  // namespace platform::web
