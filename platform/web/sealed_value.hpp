// Short texts the server hands a browser to bring back, such as a cookie: encrypted and
// authenticated (AES-256-GCM) under a key drawn from a server key and the value's purpose, so
// the browser can neither read nor alter them, nor keep them past their expiry, which is
// sealed in with the value.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

using wall_clock = std::chrono::system_clock;

// URL-safe text: base64url of a random nonce, the encrypted expiry and value, and the tag. A
// value sealed for one purpose is refused for another; two seals of one value differ.
std::string seal(std::string_view key, std::string_view purpose, std::string_view value,
                 wall_clock::time_point expires);

// The value when the seal is whole, made for this purpose under this key, and not expired at
// `now`; nullopt otherwise.
std::optional<std::string> unseal(std::string_view key, std::string_view purpose,
                                  std::string_view sealed, wall_clock::time_point now);

}  // namespace platform::web
