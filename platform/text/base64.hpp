// Base64 encoding (RFC 4648): the standard alphabet with padding, as in Basic credentials, and
// the URL-safe alphabet without padding, as in cookie values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

std::string base64_encode(std::string_view bytes);
std::string base64url_encode(std::string_view bytes);
// The bytes of URL-safe base64 without padding; nullopt for any other character, a length no
// encoding has, or unused bits that are not zero (so each value has one spelling).
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace platform::text
