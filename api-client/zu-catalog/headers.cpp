/*
 * Rewrites header names letter by letter after checking that they hold nothing but token
 * characters: x-api-KEY becomes X-Api-Key, while "x key", with its space, comes back as it was.
 */
#include "api-client/zu-catalog/headers.hpp"

#include <algorithm>
#include <cstring>

#include "platform/text/ascii.hpp"

namespace swagger {

namespace {

bool is_token_char(unsigned char c) {
  // The range test also keeps NUL from strchr, which would find it as the string's terminator.
  return c > 0x20 && c < 0x7f && !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

bool is_token(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return is_token_char(c); });
}

}  // namespace

std::string canonicalHeaderKey(std::string_view name) {
  std::string out(name);
  if (!is_token(name)) return out;
  bool upper = true;
  for (char& c : out) {
    c = upper ? platform::text::to_upper(c) : platform::text::to_lower(c);
    upper = c == '-';
  }
  return out;
}

}  // namespace swagger
