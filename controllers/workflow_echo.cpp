/*
 * Turns a received value into prefixed lines for output, cut by a byte budget that the caller can
 * carry from one call to the next.
 */
#include "controllers/workflow_echo.hpp"

#include <algorithm>

namespace controllers {

std::string EchoText(std::string_view prefix, std::string_view value, std::size_t& budget) {
  const std::size_t shown = std::min(budget, value.size());
  budget -= shown;
  std::string out(prefix);
  out.reserve(shown + shown / 16 + prefix.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == '\r' || c == '\n') {
      // CRLF ends one line, not two. If the cut falls between them, the CR ends the line and the
      // LF counts as not shown.
      if (c == '\r' && i + 1 < shown && value[i + 1] == '\n') ++i;
      out += '\n';
      out += prefix;
    } else if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += '\t';
    }
  }
  if (shown < value.size()) {
    out += '\n';
    out += prefix;
    out += "... " + std::to_string(value.size() - shown) + " more bytes not shown";
  }
  return out;
}

}  // namespace controllers
