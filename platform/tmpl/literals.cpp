/*
 * Decodes string, number and character literals by Go's rules. parse_character reuses unquote and
 * reads a single code point back out of the resulting UTF-8, while parse_number drops the sign and
 * the underscores before passing the digits to an integer or float reader. No state is kept
 * between calls. A malformed literal gives false, and the numeric outputs are then left as they
 * were.
 */
#include "platform/tmpl/literals.hpp"

#include <charconv>
#include <cstdint>

namespace platform::tmpl::detail {

namespace {

// cp must be at most 0x10ffff and no surrogate, which unquote checks first. Each byte after the
// lead carries six bits: 0xe9 becomes 0xc3 (0xc0 | 3) and 0xa9 (0x80 | 0x29).
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

}  // namespace

// q must still have both quotes: the first picks the form, and both are cut off unchecked. The raw
// form replaces out but the escaped form appends to it, so callers pass an empty string. After a
// failure out may hold the part decoded so far.
bool unquote(std::string_view q, std::string& out) {
  if (q.front() == '`') {
    out.assign(q.substr(1, q.size() - 2));
    return true;
  }
  std::string_view s = q.substr(1, q.size() - 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return false;
    char c = s[i];
    switch (c) {
      case 'a':
        out += '\a';
        continue;
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'v':
        out += '\v';
        continue;
      case '\\':
        out += '\\';
        continue;
      case '"':
        out += '"';
        continue;
      case '\'':
        out += '\'';
        continue;
      default:
        break;
    }
    // The remaining escapes have a fixed number of digits. In octal the character just read is
    // already the first digit, so start is i and not i + 1.
    std::size_t digits = 0;
    std::size_t start = i + 1;
    int base = 16;
    if (c == 'x') {
      digits = 2;
    } else if (c == 'u') {
      digits = 4;
    } else if (c == 'U') {
      digits = 8;
    } else if (c >= '0' && c <= '7') {
      digits = 3;
      base = 8;
      start = i;
    } else {
      return false;
    }
    if (start + digits > s.size()) return false;
    std::uint32_t cp = 0;
    const char* first = s.data() + start;
    auto r = std::from_chars(first, first + digits, cp, base);
    // from_chars stops at the first character that is no digit of the base, so \x4g ends one short
    // and is rejected.
    if (r.ec != std::errc() || r.ptr != first + digits) return false;
    // Left on the last digit, because the loop's ++i steps past it.
    i = start + digits - 1;
    if (c == 'x' || base == 8) {
      if (cp > 0xff) return false;
      out += static_cast<char>(cp);
    } else {
      if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
      append_utf8(out, cp);
    }
  }
  return true;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Go's rule: "_" only between digits, or between a base prefix and a digit.
bool underscores_ok(std::string_view s) {
  char saw = '^';  // ^ start, 0 digit or prefix, _ underscore, ! anything else
  std::size_t i = 0;
  bool hex = false;
  // The prefix counts as a digit, so 0x_1f passes while _1 fails on the initial ^.
  if (s.size() >= 2 && s[0] == '0' &&
      (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    char c = lower(s[i]);
    if ((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f')) {
      saw = '0';
    } else if (c == '_') {
      // 1__0 fails here, 1_.5 at the point, and 1_ at the final return.
      if (saw != '0') return false;
      saw = '_';
    } else {
      if (saw == '_') return false;
      saw = '!';
    }
  }
  return saw != '_';
}

// An integer with Go's prefixes (0x, 0o, 0b, and a leading 0 for octal); false when s is none
// or does not fit 64 bits.
bool parse_unsigned(std::string_view s, std::uint64_t& u) {
  // 017 is octal 15, but a single 0 stays decimal. For 08 the octal read stops at the 8, so the
  // check that all of s was used fails.
  int base = 10;
  if (s.size() >= 2 && s[0] == '0') {
    char p = lower(s[1]);
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 8;
    if (p == 'x' || p == 'o' || p == 'b') s.remove_prefix(2);
  }
  auto r = std::from_chars(s.data(), s.data() + s.size(), u, base);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_decimal(std::string_view s, std::uint64_t& u) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), u, 10);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_float(std::string_view s, double& d) {
  std::chars_format format = std::chars_format::general;
  if (s.size() >= 2 && s[0] == '0' && lower(s[1]) == 'x') {
    // A hexadecimal mantissa needs its p exponent.
    if (s.find_first_of("pP") == std::string_view::npos) return false;
    // from_chars expects hexadecimal floats without their 0x.
    s.remove_prefix(2);
    format = std::chars_format::hex;
  }
  auto r = std::from_chars(s.data(), s.data() + s.size(), d, format);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool parse_number(std::string_view t, value& out) {
  bool negative = false;
  std::string_view s = t;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Checked before the underscores are removed, as their positions are lost after that.
  if (!underscores_ok(s)) return false;
  std::string digits;
  for (char c : s)
    if (c != '_') digits += c;
  // In hexadecimal e is a digit, so 0x1e is the integer 30 while 1e3 is the float 1000.
  const bool hex = digits.size() >= 2 && digits[0] == '0' && lower(digits[1]) == 'x';
  // As in Go, a constant with a fraction or an exponent is a float, any other an integer.
  const bool is_float = digits.find_first_of(hex ? ".pP" : ".eEpP") != std::string::npos;
  // The magnitude is read unsigned, and the negative range reaches one further:
  // -9223372036854775808 fits, 9223372036854775808 does not.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (!is_float) {
    std::uint64_t u = 0;
    // 08 and 09 are no octal numbers, but Go reads them as the decimal value.
    if (!parse_unsigned(digits, u) && !parse_decimal(digits, u)) return false;
    if (u > limit) return false;
    // Negating while unsigned avoids signed overflow at the limit: 0 - 2^63 is 2^63 again, which
    // converts to the smallest int64.
    out = negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
  }
  double d = 0;
  if (!parse_float(digits, d)) return false;
  out = negative ? -d : d;
  return true;
}

bool parse_character(std::string_view quoted, value& out) {
  std::string_view inner = quoted.substr(1, quoted.size() - 2);
  if (inner.empty()) return false;
  std::string text;
  // unquote does not look for quotes inside the text, so '"' decodes as well.
  if (!unquote("\"" + std::string(inner) + "\"", text) || text.empty()) return false;
  // A byte escape is taken as its value, since '\xff' (255) is no UTF-8 on its own.
  const bool byte_escape = inner.size() > 1 && inner[0] == '\\' &&
                           (inner[1] == 'x' || (inner[1] >= '0' && inner[1] <= '7'));
  if (byte_escape) {
    if (text.size() != 1) return false;
    out = static_cast<std::int64_t>(static_cast<unsigned char>(text[0]));
    return true;
  }
  // One UTF-8 encoded code point.
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The lead byte gives the length, 0 for a stray continuation byte. Comparing it with the whole
  // size rejects 'ab'.
  std::size_t len = b(0) < 0x80 ? 1 : b(0) >= 0xf0 ? 4 : b(0) >= 0xe0 ? 3 : b(0) >= 0xc0 ? 2 : 0;
  if (len == 0 || len != text.size()) return false;
  std::uint32_t cp = len == 1 ? b(0) : b(0) & (0x7f >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xc0) != 0x80) return false;
    cp = (cp << 6) | (b(i) & 0x3f);
  }
  out = static_cast<std::int64_t>(cp);
  return true;
}

}  // namespace platform::tmpl::detail
