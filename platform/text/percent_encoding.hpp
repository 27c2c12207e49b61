// Percent-encoding of URL query parts and path segments (RFC 3986).
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// Appends text with every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX, in upper
// case; a space as "+" when space_as_plus (form encoding), else as %20.
void append_percent_encoded(std::string& out, std::string_view text, bool space_as_plus);

}  // namespace platform::text
