#include "platform/text/percent_encoding.hpp"

#include <array>

namespace platform::text {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// One look-up per byte: escaping runs over every link of a page.
constexpr auto unreserved = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '~';
  return table;
}();

}  // namespace

void append_percent_encoded(std::string& out, std::string_view text, bool space_as_plus) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of bytes that stay as they are go in at once.
    std::size_t run = i;
    while (run < text.size() && unreserved[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text, i, run - i);
    if (run == text.size()) break;
    const auto c = static_cast<unsigned char>(text[run]);
    if (c == ' ' && space_as_plus) {
      out += '+';
    } else {
      const char escaped[3] = {'%', hex_digits[c >> 4], hex_digits[c & 0xF]};
      out.append(escaped, 3);
    }
    i = run + 1;
  }
}

}  // namespace platform::text
