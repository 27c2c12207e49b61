#include "platform/text/utf8.hpp"

namespace platform::text {

namespace {

struct sequence {
  std::size_t whole;  // the length of a well-formed sequence, 0 when it is not one
  std::size_t begun;  // the bytes that begin one (at least 1), which a repair replaces at once
};

// The bytes allowed second depend on the first: that rules out overlong forms, surrogates and
// what lies past U+10FFFF. Every later byte is 80-BF.
sequence read_sequence(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, 1};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == text.size()) return {0, i};
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < low || c > high) return {0, i};
    low = 0x80, high = 0xBF;
  }
  return {length, length};
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text) {
  return text.empty() ? 0 : read_sequence(text).whole;
}

std::string repaired_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const sequence s = read_sequence(text);
    if (s.whole)
      out.append(text.substr(0, s.whole));
    else
      out.append("\xEF\xBF\xBD");
    text.remove_prefix(s.whole ? s.whole : s.begun);
  }
  return out;
}

}  // namespace platform::text
