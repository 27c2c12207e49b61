// System error messages in the lower-case form of the rest of an error text.
#pragma once

#include <cctype>
#include <string>
#include <system_error>

namespace platform::http::detail {

inline std::string error_text(const std::error_code& ec) {
  auto text = ec.message();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace platform::http::detail
