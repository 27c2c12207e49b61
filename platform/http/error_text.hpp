// System error messages in the lower-case form of the rest of an error text.
#pragma once

#include "platform/text/ascii.hpp"

#include <string>
#include <system_error>

namespace platform::http::detail {

inline std::string error_text(const std::error_code& ec) {
  auto text = ec.message();
  if (!text.empty()) text[0] = platform::text::to_lower(text[0]);
  return text;
}

}  // namespace platform::http::detail
