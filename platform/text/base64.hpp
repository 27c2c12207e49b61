// Base64 encoding (RFC 4648): the standard alphabet with padding, as in Basic credentials, and
// the URL-safe alphabet without padding, as in cookie values.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

std::string base64_encode(std::string_view bytes);
std::string base64url_encode(std::string_view bytes);

}  // namespace platform::text
