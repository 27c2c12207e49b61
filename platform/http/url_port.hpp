// The port of a URL as a number (Boost.URL's port_number() wraps values over 65535 around).
#pragma once

#include <optional>
#include <string_view>

namespace platform::http::detail {

// nullopt unless digits is a decimal number from 1 to 65535.
inline std::optional<unsigned short> port_value(std::string_view digits) {
  unsigned long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || value > 65535) return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<unsigned short>(value);
}

}  // namespace platform::http::detail
