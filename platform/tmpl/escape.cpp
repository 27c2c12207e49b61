#include "platform/tmpl/escape.hpp"

namespace platform::tmpl::detail {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_percent(std::string& out, unsigned char c) {
  out += '%';
  out += hex_digits[c >> 4];
  out += hex_digits[c & 15];
}

bool is_unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// RFC 3986 reserved characters, which keep their meaning in a URL.
bool is_reserved(unsigned char c) {
  switch (c) {
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
      return true;
    default:
      return false;
  }
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::string_view ref;
    switch (s[i]) {
      case '&':
        ref = "&amp;";
        break;
      case '<':
        ref = "&lt;";
        break;
      case '>':
        ref = "&gt;";
        break;
      case '"':
        ref = "&#34;";
        break;
      case '\'':
        ref = "&#39;";
        break;
      default:
        continue;
    }
    out.append(s.data() + start, i - start);
    out += ref;
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

bool url_scheme_allowed(std::string_view s, bool at_start) {
  std::size_t end = s.find_first_of(":/?#");
  if (end == std::string_view::npos || s[end] != ':') return true;
  if (!at_start) return false;
  std::string_view scheme = s.substr(0, end);
  return iequals(scheme, "http") || iequals(scheme, "https") || iequals(scheme, "mailto");
}

void append_url_attr(std::string& out, std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool keep = c != '&' && c != '\'' &&
                (is_unreserved(c) || is_reserved(c) ||
                 (c == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])));
    if (keep) continue;
    out.append(s.data() + start, i - start);
    if (c == '&')
      out += "&amp;";
    else if (c == '\'')
      out += "&#39;";
    else
      append_percent(out, c);
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

void append_query_escaped(std::string& out, std::string_view s, bool plus_for_space) {
  for (unsigned char c : s) {
    if (is_unreserved(c))
      out += static_cast<char>(c);
    else if (c == ' ' && plus_for_space)
      out += '+';
    else
      append_percent(out, c);
  }
}

}  // namespace platform::tmpl::detail
