/*
 * Finds one cookie by walking the header's pairs from left to right; the first pair with exactly
 * that name wins, upper and lower case being distinct.
 */
#include "platform/web/cookie.hpp"

namespace platform::web {

std::string cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto semicolon = header.find(';');
    auto pair = header.substr(0, semicolon);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      // Only the first '=' splits the pair, so "a=b=c" gives "b=c".
      return std::string(pair.substr(equals + 1));
    }
    if (semicolon == std::string_view::npos) break;
    header.remove_prefix(semicolon + 1);
  }
  return {};
}

}  // namespace platform::web
