/*
 * Turns the raw text of a literal into its value. Quoted text arrives with its delimiters:
 * backquoted text is taken as it stands, while double-quoted text is walked once and its escapes
 * decoded, code points going through append_utf8. Numbers lose their sign first, then parse as a
 * 64-bit integer or a double. Both kinds report bad input by returning false.
 */
#include "platform/tmpl/literals.hpp"

#include <charconv>
#include <cstdint>

namespace platform::tmpl::detail {

namespace {

// Takes a code point whose range unquote has checked and writes one to four bytes; 0xe9 becomes
// 0xc3 0xa9.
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

// q must have both delimiters, since one byte is cut from each end. Decoded text is appended, so
// out should start empty, and a false return can leave part of the text in it.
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
    if (r.ec != std::errc() || r.ptr != first + digits) return false;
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

bool parse_number(std::string_view t, value& out) {
  bool negative = false;
  std::string_view s = t;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Settled before the search for an exponent because e is also a hex digit: 0x1e is the integer
  // 30.
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  if (hex || s.find_first_of(".eE") == std::string_view::npos) {
    std::string_view digits = hex ? s.substr(2) : s;
    std::uint64_t u = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), u, hex ? 16 : 10);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || digits.empty())
      return false;
    // The negative range reaches one further, so -9223372036854775808 is accepted. The negation
    // below is done unsigned, where it can't overflow.
    std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (u > limit) return false;
    out = negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
  }
  double d = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = negative ? -d : d;
  return true;
}

}  // namespace platform::tmpl::detail
