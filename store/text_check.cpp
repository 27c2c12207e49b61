/*
 * Decodes text as UTF-8 one sequence at a time and refuses it at the first byte that breaks the
 * rules, so a caller learns whether it can be stored but not where it fails. Empty text passes.
 */
#include "store/text_check.hpp"

#include <string>

#include "store/connection.hpp"

namespace store {

bool storable_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the smallest code point it may stand for (shorter
    // forms of a code point are not UTF-8).
    std::size_t length;
    char32_t point, least;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, point = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Comparing with what remains keeps text[i + k] below in range when the text ends inside a
    // sequence.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the least 0x80, so a NUL written in two bytes is refused
    // too.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

void check_storable(std::string_view text, std::string_view what) {
  if (!storable_text(text))
    fail(error_kind::invalid, std::string(what) + " is not UTF-8 text without NUL characters");
}

}  // namespace store
