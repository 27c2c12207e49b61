/*
 * Converts text to and from percent-encoded form for queries, path segments and form bodies.
 * Queries and paths share one escaping and one unescaping helper, told apart by a flag that ties
 * "+" to a space. The form functions split or join the pairs and leave the bytes to the query
 * functions. A bad escape fails the whole decode, and no partial output is returned.
 */
#include "platform/http/codec.hpp"

#include "platform/text/percent_encoding.hpp"

namespace platform::http {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string escape(std::string_view text, bool space_as_plus) {
  std::string out;
  out.reserve(text.size());
  text::append_percent_encoded(out, text, space_as_plus);
  return out;
}

// Length of a complete UTF-8 sequence starting at text[0], or 0 when it is not one.
std::size_t utf8_sequence(std::string_view text) {
  auto lead = static_cast<unsigned char>(text[0]);
  // Bytes 0x80 to 0xC1 cannot start a sequence and give 0. A lead above 0xF4 falls through to 3
  // here, which is why the next line tests for it again. The text must not be empty.
  std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (n == 0 || lead > 0xF4 || text.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// Double-quoted, with control and stray bytes written as escapes, so the piece of input
// in an error text can never break a log line.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += text[i++];
    } else if (c >= 0x20 && c < 0x7F) {
      out += text[i++];
    } else if (std::size_t n = c >= 0x80 ? utf8_sequence(text.substr(i)) : 0; n > 0) {
      out += text.substr(i, n);
      i += n;
    } else {
      // One byte at a time, so decoding picks up again right after a stray one; a newline becomes
      // \x0a.
      out += "\\x";
      out += "0123456789abcdef"[c >> 4];
      out += "0123456789abcdef"[c & 0xF];
      ++i;
    }
  }
  return out + "\"";
}

// Percent-decoding; on a bad escape returns nullopt and sets bad_at to the "%" position.
std::optional<std::string> unescape(std::string_view text, bool plus_as_space,
                                    std::size_t& bad_at) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // A digit past the end counts as bad, so a trailing "%4" fails like "%zz".
      int hi = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        bad_at = i;
        return std::nullopt;
      }
      // "%2F" gives 2 * 16 + 15 = 47, a slash. Output is not scanned again: "%252F" becomes "%2F",
      // and "%2B" stays a plus even when plus means space.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plus_as_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string query_escape(std::string_view text) { return escape(text, true); }

std::optional<std::string> query_unescape(std::string_view text, std::string& error) {
  std::size_t bad_at = 0;
  auto out = unescape(text, true, bad_at);
  // substr stops at the end of the text, so "a%4" reports "%4". On success error is left as it
  // was.
  if (!out) error = "invalid URL escape " + quote(text.substr(bad_at, 3));
  return out;
}

void append_path_segment_escaped(std::string& out, std::string_view text) {
  // A segment of dots alone would read as a step in the path, which a proxy may normalise away.
  if (text == ".")
    out += "%2E";
  else if (text == "..")
    out += "%2E%2E";
  else
    text::append_percent_encoded(out, text, false);
}

std::string path_segment_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_path_segment_escaped(out, text);
  return out;
}

// An escaped slash decodes to a plain one, so a caller that needs the segments must split the path
// before decoding.
std::optional<std::string> path_unescape(std::string_view path) {
  std::size_t bad_at = 0;
  return unescape(path, false, bad_at);
}

std::string form_encode(const form_values& values) {
  std::string out;
  for (const auto& [key, list] : values) {
    std::string escaped_key = query_escape(key);
    for (const auto& value : list) {
      // Each pair adds at least "=", so an empty out means no pair has been written yet. A key
      // with no values adds nothing; {a: [1, 2], b: [""]} gives "a=1&a=2&b=".
      if (!out.empty()) out += '&';
      out += escaped_key;
      out += '=';
      out += query_escape(value);
    }
  }
  return out;
}

std::optional<param_list> form_decode(std::string_view text, std::string& error) {
  param_list out;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (pair.empty()) continue;
    // Splitting comes before unescaping, so "%26" and "%3D" stay data. Only the first "="
    // separates: "a=b=c" is key "a" with value "b=c", and a bare "a" has an empty value.
    std::size_t eq = pair.find('=');
    std::string_view raw_value =
        eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    auto key = query_unescape(pair.substr(0, eq), error);
    if (!key) return std::nullopt;
    auto value = query_unescape(raw_value, error);
    if (!value) return std::nullopt;
    out.emplace_back(std::move(*key), std::move(*value));
  }
  return out;
}

}  // namespace platform::http
