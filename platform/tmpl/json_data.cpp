/*
 * Writes a template value as JSON by recursion. append_json_data() tries the value's types in turn
 * and calls itself for list items and map members, while append_json_string() writes both texts
 * and map keys, so keys get the same escaping.
 */
#include "platform/tmpl/json_data.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace platform::tmpl::detail {

namespace {

void append_unicode_escape(std::string& out, unsigned code) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u";
  // Writes four hex digits from the highest down: "<" is 0x3c and gives 0, 0, 3, c.
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 15];
}

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control characters
    // below.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      append_unicode_escape(out, c);
    } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in script, though not in JSON.
      append_unicode_escape(out, static_cast<unsigned char>(s[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
      // Skips two of the character's three UTF-8 bytes; the loop's own step passes the third.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

void append_json_data(std::string& out, const value& v) {
  if (const bool* b = v.if_bool()) {
    out += *b ? "true" : "false";
  } else if (const std::int64_t* i = v.if_int()) {
    out += std::to_string(*i);
  } else if (const double* d = v.if_double()) {
    if (!std::isfinite(*d)) {
      out += "null";
      return;
    }
    // 17 significant digits read back as the same double, and the longest form, such as
    // -1.7976931348623157e+308, takes 24 characters.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.17g", *d);
    out += digits;
  } else if (const std::string* s = v.if_string()) {
    append_json_string(out, *s);
  } else if (const list* l = v.if_list()) {
    out += '[';
    for (std::size_t k = 0; k < l->size(); ++k) {
      if (k != 0) out += ',';
      append_json_data(out, (*l)[k]);
    }
    out += ']';
  } else if (const map* m = v.if_map()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : *m) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, key);
      out += ':';
      append_json_data(out, member);
    }
    out += '}';
  } else {
    out += "null";
  }
}

}  // namespace platform::tmpl::detail
