/*
 * Escapes in a single pass, so the ampersands it writes are not escaped again; with both quotes
 * covered, the result fits quoted attributes as well as text.
 */
#include "platform/web/html.hpp"

namespace platform::web {

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace platform::web
