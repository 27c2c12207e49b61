// HTTP's optional white space (spaces and horizontal tabs) around the parts of a header value.
#pragma once

#include <string_view>

namespace platform::text {

constexpr bool is_http_space(char c) noexcept { return c == ' ' || c == '\t'; }

constexpr std::string_view trim_http_space(std::string_view s) noexcept {
  while (!s.empty() && is_http_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_http_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace platform::text
