#include "platform/tmpl/escape.hpp"

#include "platform/text/ascii.hpp"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::tmpl::detail {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_percent(std::string& out, unsigned char c) {
  const char escaped[3] = {'%', hex_digits[c >> 4], hex_digits[c & 15]};
  out.append(escaped, 3);
}

constexpr bool is_unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// RFC 3986 reserved characters, which keep their meaning in a URL.
constexpr bool is_reserved(unsigned char c) {
  return std::string_view(":/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Byte classes, 0 for a byte that stays, looked up once per byte so that runs of bytes that
// stay are copied whole.
using byte_table = std::array<std::uint8_t, 256>;

// The class of a byte is the index of its reference in html_refs.
constexpr std::string_view html_refs[] = {"", "&amp;", "&lt;", "&gt;", "&#34;", "&#39;"};
constexpr byte_table html_class = [] {
  byte_table t{};
  t['&'] = 1;
  t['<'] = 2;
  t['>'] = 3;
  t['"'] = 4;
  t['\''] = 5;
  return t;
}();

enum url_class : std::uint8_t { url_keep, url_amp, url_apos, url_percent_sign, url_encode };
constexpr byte_table url_attr_class = [] {
  byte_table t{};
  for (int c = 0; c < 256; ++c) {
    auto b = static_cast<unsigned char>(c);
    t[b] = is_unreserved(b) || is_reserved(b) ? url_keep : url_encode;
  }
  t['&'] = url_amp;
  t['\''] = url_apos;
  t['%'] = url_percent_sign;
  return t;
}();

#if defined(__SSE2__)
// The bytes of a 16-byte chunk whose class in t is not 0, as a bitmask: the comparisons
// mirror each of the tables above.
int nonzero_class(__m128i b, const byte_table& t) {
  auto eq = [b](char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
  auto in = [b](char lo, char hi) {  // signed: bytes from 0x80 on are below any ASCII byte
    return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(lo - 1))),
                         _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(hi + 1))));
  };
  __m128i m;
  if (&t == &html_class) {
    m = _mm_or_si128(_mm_or_si128(eq('&'), eq('<')), _mm_or_si128(eq('>'), eq('"')));
    return _mm_movemask_epi8(_mm_or_si128(m, eq('\'')));
  }
  // url_attr_class: outside '!'..'~', or a printable byte that a URL may not hold as it is.
  m = in('!', '~');
  for (char c : {'"', '%', '&', '\'', '<', '>', '\\', '^', '`', '{', '|', '}'})
    m = _mm_andnot_si128(eq(c), m);
  return _mm_movemask_epi8(m) ^ 0xffff;
}
#endif

// Where the run of bytes from p on whose class in t is 0 ends.
const char* run_end(const char* p, const char* end, const byte_table& t) {
#if defined(__SSE2__)
  auto chunk = [&t](const char* at) {
    return static_cast<unsigned>(
        nonzero_class(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), t));
  };
  if (end - p >= 16) {
    for (; end - p > 16; p += 16)
      if (unsigned m = chunk(p)) return p + __builtin_ctz(m);
    // The last 16 bytes, less those checked already.
    const char* last = end - 16;
    unsigned m = chunk(last) & (0xffffu << (p - last));
    return m ? last + __builtin_ctz(m) : end;
  }
#endif
  while (p != end && t[static_cast<unsigned char>(*p)] == 0) ++p;
  return p;
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view s) {
  const char* p = s.data();
  const char* end = p + s.size();
  for (;;) {
    const char* stop = run_end(p, end, html_class);
    out.append(p, static_cast<std::size_t>(stop - p));
    if (stop == end) return;
    out += html_refs[html_class[static_cast<unsigned char>(*stop)]];
    p = stop + 1;
  }
}

bool url_scheme_allowed(std::string_view s, bool at_start) {
  std::size_t end = 0;
  while (end < s.size() && s[end] != ':' && s[end] != '/' && s[end] != '?' && s[end] != '#') ++end;
  if (end == s.size() || s[end] != ':') return true;
  if (!at_start) return false;
  std::string_view scheme = s.substr(0, end);
  return text::iequals(scheme, "http") || text::iequals(scheme, "https") ||
         text::iequals(scheme, "mailto");
}

void append_url_attr(std::string& out, std::string_view s) {
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  for (;;) {
    p = run_end(p, end, url_attr_class);
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p);
    const url_class k = static_cast<url_class>(url_attr_class[c]);
    // A valid %XX escape stays as it is.
    if (k == url_percent_sign && end - p > 2 && is_hex(p[1]) && is_hex(p[2])) {
      ++p;
      continue;
    }
    out.append(run, static_cast<std::size_t>(p - run));
    if (k == url_amp)
      out += "&amp;";
    else if (k == url_apos)
      out += "&#39;";
    else
      append_percent(out, c);
    run = ++p;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

}  // namespace platform::tmpl::detail
