#include "platform/tmpl/escape.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/text/ascii.hpp"
#include "platform/tmpl/output_buffer.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace platform::tmpl::detail {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

template <class Out>
void append_percent(Out& out, unsigned char c) {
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

// The bytes that end a URL's scheme, if it has one: a scheme is what comes before a ':' that
// no '/', '?' or '#' precedes.
constexpr std::array<bool, 256> ends_scheme = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {':', '/', '?', '#'}) t[c] = true;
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

// The bytes whose class in a table is not 0, as two tables indexed by a byte's low and its high
// four bits: a byte is one of them when its two entries share a bit. A processor with SSSE3
// looks sixteen bytes up in each at once, whatever bytes the set holds.
struct nibble_tables {
  alignas(16) std::uint8_t low[16];
  alignas(16) std::uint8_t high[16];
};

constexpr bool same_set(const nibble_tables& n, const byte_table& t) {
  for (int c = 0; c < 256; ++c)
    if (((n.low[c & 15] & n.high[c >> 4]) != 0) != (t[static_cast<std::size_t>(c)] != 0))
      return false;
  return true;
}

// Bit 1: '"' '&' '\'' (row 2); bit 2: '<' '>' (row 3).
constexpr nibble_tables html_nibbles = [] {
  nibble_tables n{};
  for (int lo : {0x2, 0x6, 0x7}) n.low[lo] |= 1;
  for (int lo : {0xC, 0xE}) n.low[lo] |= 2;
  n.high[2] = 1;
  n.high[3] = 2;
  return n;
}();
static_assert(same_set(html_nibbles, html_class));

// Bit 1: every byte of rows 0, 1 and 8 to 15 (controls and all that is not ASCII); bit 2: ' '
// '"' '%' '&' '\'' (row 2); bit 4: '<' '>' and '\\' '^' (rows 3 and 5); bit 8: '`' (row 6);
// bit 16: '{' '|' '}' DEL (row 7).
constexpr nibble_tables url_nibbles = [] {
  nibble_tables n{};
  for (auto& lo : n.low) lo |= 1;
  for (int lo : {0x0, 0x2, 0x5, 0x6, 0x7}) n.low[lo] |= 2;
  for (int lo : {0xC, 0xE}) n.low[lo] |= 4;
  n.low[0x0] |= 8;
  for (int lo : {0xB, 0xC, 0xD, 0xF}) n.low[lo] |= 16;
  for (int hi : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15}) n.high[hi] = 1;
  n.high[2] = 2;
  n.high[3] = n.high[5] = 4;
  n.high[6] = 8;
  n.high[7] = 16;
  return n;
}();
static_assert(same_set(url_nibbles, url_attr_class));

// Where the run of bytes from p on whose class in t is 0 ends, a byte at a time.
const char* run_end_bytes(const char* p, const char* end, const byte_table& t) {
  while (p != end && t[static_cast<unsigned char>(*p)] == 0) ++p;
  return p;
}

// The same, sixteen bytes at a time; chunk gives the bitmask of a chunk's bytes of class not 0.
template <class Chunk>
[[gnu::always_inline]] inline const char* run_end_chunks(const char* p, const char* end,
                                                         const byte_table& t, Chunk chunk) {
  if (end - p < 16) return run_end_bytes(p, end, t);
  for (; end - p > 16; p += 16)
    if (unsigned m = chunk(p)) return p + __builtin_ctz(m);
  // The last 16 bytes, less those checked already.
  const char* last = end - 16;
  unsigned m = chunk(last) & (0xffffu << (p - last));
  return m ? last + __builtin_ctz(m) : end;
}

#if defined(__x86_64__)
const nibble_tables& nibbles_of(const byte_table& t) {
  return &t == &html_class ? html_nibbles : url_nibbles;
}

// The bitmask of the bytes of the chunk at `at` that are in the set whose nibble tables are
// low and high.
[[gnu::target("ssse3"), gnu::always_inline]] inline unsigned in_set(const char* at, __m128i low,
                                                                    __m128i high) {
  const __m128i nibble = _mm_set1_epi8(0x0f);
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i in_low = _mm_shuffle_epi8(low, _mm_and_si128(b, nibble));
  const __m128i in_high = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(b, 4), nibble));
  const __m128i outside = _mm_cmpeq_epi8(_mm_and_si128(in_low, in_high), _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(outside)) ^ 0xffffu;
}

// run_end_chunks with in_set, written out: a function for SSSE3 can't be handed on as a
// callable to code compiled without it.
[[gnu::target("ssse3")]] const char* run_end_ssse3(const char* p, const char* end,
                                                   const byte_table& t) {
  if (end - p < 16) return run_end_bytes(p, end, t);
  const nibble_tables& n = nibbles_of(t);
  const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(n.low));
  const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(n.high));
  for (; end - p > 16; p += 16)
    if (unsigned m = in_set(p, low, high)) return p + __builtin_ctz(m);
  const char* last = end - 16;
  unsigned m = in_set(last, low, high) & (0xffffu << (p - last));
  return m ? last + __builtin_ctz(m) : end;
}

#endif

const char* run_end_by(const char* p, const char* end, const byte_table& t, scan_way way) {
#if defined(__x86_64__)
  if (way == scan_way::ssse3) return run_end_ssse3(p, end, t);
#endif
#if defined(__SSE2__)
  if (way == scan_way::sse2)
    return run_end_chunks(p, end, t, [&t](const char* at) {
      return static_cast<unsigned>(
          nonzero_class(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), t));
    });
#endif
  return run_end_bytes(p, end, t);
}

const scan_way fastest_way = [] { return scan_ways().back(); }();

const char* run_end(const char* p, const char* end, const byte_table& t) {
  return run_end_by(p, end, t, fastest_way);
}

}  // namespace

std::vector<scan_way> scan_ways() {
  std::vector<scan_way> ways{scan_way::bytes};
#if defined(__SSE2__)
  ways.push_back(scan_way::sse2);
#endif
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) ways.push_back(scan_way::ssse3);
#endif
  return ways;
}

std::size_t first_special(std::string_view s, bool url, scan_way way) {
  const char* end = s.data() + s.size();
  return static_cast<std::size_t>(
      run_end_by(s.data(), end, url ? url_attr_class : html_class, way) - s.data());
}

template <class Out>
void append_html_escaped(Out& out, std::string_view s) {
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
  while (end < s.size() && !ends_scheme[static_cast<unsigned char>(s[end])]) ++end;
  if (end == s.size() || s[end] != ':') return true;
  if (!at_start) return false;
  // Only the allowed schemes' lengths are worth comparing.
  const std::string_view scheme = s.substr(0, end);
  switch (scheme.size()) {
    case 4:
      return text::iequals(scheme, "http");
    case 5:
      return text::iequals(scheme, "https");
    case 6:
      return text::iequals(scheme, "mailto");
    default:
      return false;
  }
}

template <class Out>
void append_url_attr(Out& out, std::string_view s) {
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

template <class Out>
void append_srcset(Out& out, std::string_view s) {
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  auto is_alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  for (std::size_t from = 0; from <= s.size();) {
    std::size_t comma = s.find(',', from);
    if (comma == std::string_view::npos) comma = s.size();
    const std::string_view candidate = s.substr(from, comma - from);
    std::size_t start = 0;
    while (start < candidate.size() && is_space(candidate[start])) ++start;
    std::size_t end = start;
    while (end < candidate.size() && !is_space(candidate[end])) ++end;
    const std::string_view url = candidate.substr(start, end - start);
    const std::string_view descriptor = candidate.substr(end);
    if (url_scheme_allowed(url, true) &&
        std::ranges::all_of(descriptor, [&](char c) { return is_space(c) || is_alnum(c); })) {
      out.append(candidate.data(), start);
      append_url_attr(out, url);
      out.append(descriptor.data(), descriptor.size());
    } else {
      out += unsafe_url;
    }
    if (comma < s.size()) out += ',';
    from = comma + 1;
  }
}

template void append_html_escaped(std::string&, std::string_view);
template void append_html_escaped(output_buffer&, std::string_view);
template void append_srcset(std::string&, std::string_view);
template void append_srcset(output_buffer&, std::string_view);
template void append_url_attr(std::string&, std::string_view);
template void append_url_attr(output_buffer&, std::string_view);

}  // namespace platform::tmpl::detail
