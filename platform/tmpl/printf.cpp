/*
 * Expands a Go-style format string over a span of template values and appends the result to a
 * string. append_printf reads each directive into a spec, takes the next argument and hands both
 * to format_one, which builds the text in a local body and lets pad write it out at the requested
 * width. A misfit never stops formatting: it leaves a marker beginning with "%!" in the output, so
 * callers get no separate error.
 */
#include "platform/tmpl/format.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace platform::tmpl::detail {

namespace {

// One parsed directive. -1 means the number was not written, which differs from 0: "%.0s" cuts a
// text to nothing, while "%s" writes all of it.
struct spec {
  bool minus = false, plus = false, zero = false, space = false, sharp = false;
  int width = -1;
  int precision = -1;
  char verb = 0;
};

// Widths and precisions count characters, not bytes, so UTF-8 text is never cut mid-character.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that start a character, so "é", two bytes in UTF-8, counts as one.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += !continuation_byte(c);
  return n;
}

// The length in bytes of the first `chars` characters of text.
std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  // For "héllo" and 2 characters the loop stops at the first "l", giving 3 bytes: one for "h" and
  // two for "é". A text with fewer characters is returned at its full length.
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i) {
    if (!continuation_byte(text[i]) && seen++ == chars) break;
  }
  return i;
}

// Width is a minimum, so a longer body is written whole. Left alignment wins over zero filling,
// and zeros are used for numbers only.
void pad(std::string& out, std::string_view body, const spec& s, bool numeric) {
  std::size_t w = s.width < 0 ? 0 : static_cast<std::size_t>(s.width);
  const std::size_t length = char_count(body);
  if (length >= w) {
    out += body;
    return;
  }
  std::size_t fill = w - length;
  if (s.minus) {
    out += body;
    out.append(fill, ' ');
  } else if (s.zero && numeric) {
    // Zeros go between the sign and the digits: "-42" at width 6 becomes "-00042", not "000-42".
    std::size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' '));
    out += body.substr(0, sign);
    out.append(fill, '0');
    out += body.substr(sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

// Whether Go's %#q writes s as `s`: no backquote, no control character but tab, no BOM.
bool can_backquote(std::string_view s) {
  // Unsigned, because the bytes of non-ASCII characters could be negative as plain char and would
  // then pass for control characters.
  for (unsigned char c : s)
    if ((c < ' ' && c != '\t') || c == '`' || c == 0x7f) return false;
  return s.find("\xef\xbb\xbf") == std::string_view::npos;
}

// The Go type whose values print as v does, for %T.
std::string go_type_name(const value& v) {
  if (v.is_null()) return "<nil>";
  if (v.if_bool()) return "bool";
  if (v.if_int()) return "int";
  if (v.if_double()) return "float64";
  if (v.if_string()) return "string";
  if (v.if_list()) return "[]interface {}";
  if (v.if_map()) return "map[string]interface {}";
  // Records end up here and are named by their kind.
  return std::string(kind_name(v));
}

// Text "x" given to %d yields "%!d(", the kind's name, then "=x)". Null has no value part.
void bad_verb(std::string& out, char verb, const value& v) {
  out += "%!";
  out += verb;
  out += '(';
  out += kind_name(v);
  if (!v.is_null()) {
    out += '=';
    append_value(out, v);
  }
  out += ')';
}

// Adds the mark for a number that is not negative; plus wins over space. Must run before pad,
// which looks for the sign at the front of body.
void signed_number(std::string& body, const spec& s) {
  if (!body.empty() && body[0] != '-') {
    if (s.plus)
      body.insert(body.begin(), '+');
    else if (s.space)
      body.insert(body.begin(), ' ');
  }
}

bool format_float(std::string& body, double d, const spec& s) {
  std::chars_format f = s.verb == 'e'   ? std::chars_format::scientific
                        : s.verb == 'g' ? std::chars_format::general
                                        : std::chars_format::fixed;
  if (std::isnan(d) || std::isinf(d)) {
    append_double(body, d);
    return true;
  }
  // Fixed notation of the largest double takes 309 digits before the point, so the default six
  // decimals fit. A precision too long for the buffer makes to_chars report an error, and the
  // operand is then shown by bad_verb.
  char buf[400];
  std::to_chars_result r;
  // %g without a precision takes the shortest digits that read back as the same double; the other
  // verbs default to 6 decimals.
  if (s.verb == 'g' && s.precision < 0)
    r = std::to_chars(buf, buf + sizeof buf, d, f);
  else
    r = std::to_chars(buf, buf + sizeof buf, d, f, s.precision < 0 ? 6 : s.precision);
  if (r.ec != std::errc()) return false;
  body.append(buf, r.ptr);
  return true;
}

// The caller must have checked that v is an integer or text; the else branch dereferences
// if_string() unchecked.
void format_hex(std::string& body, const value& v, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  if (const std::int64_t* i = v.if_int()) {
    // Negating as unsigned keeps the lowest int64 defined, whose magnitude has no int64 form. -255
    // comes out as "-ff".
    std::uint64_t u = *i < 0 ? 0 - static_cast<std::uint64_t>(*i) : static_cast<std::uint64_t>(*i);
    char buf[20];
    char* p = buf + sizeof buf;
    // Runs at least once, so 0 prints "0". Sixteen digits are the most a 64-bit number needs.
    do {
      *--p = digits[u & 15];
      u >>= 4;
    } while (u);
    if (*i < 0) body += '-';
    body.append(p, buf + sizeof buf);
  } else {
    for (unsigned char c : *v.if_string()) {
      body += digits[c >> 4];
      body += digits[c & 15];
    }
  }
}

// Formats one operand; false when the verb does not fit the operand's kind.
bool format_one(std::string& out, const spec& s, const value& v) {
  // Nothing reaches out before pad at the end, so a false return leaves it untouched for bad_verb.
  std::string body;
  bool numeric = false;
  switch (s.verb) {
    case 'v':
    case 's':
      append_value(body, v);
      // Precision shortens text under %s only; %v ignores it, and so do numbers.
      if (s.verb == 's' && s.precision >= 0 && v.if_string())
        body.resize(prefix_bytes(body, static_cast<std::size_t>(s.precision)));
      numeric = v.if_int() || v.if_double();
      if (numeric) signed_number(body, s);
      break;
    case 'd':
      if (!v.if_int()) return false;
      append_int(body, *v.if_int());
      signed_number(body, s);
      numeric = true;
      break;
    case 'f':
    case 'F':
    case 'e':
    case 'g': {
      double d;
      if (const double* p = v.if_double())
        d = *p;
      else if (const std::int64_t* i = v.if_int())
        d = static_cast<double>(*i);
      else
        return false;
      spec as_float = s;
      if (s.verb == 'F') as_float.verb = 'f';
      if (!format_float(body, d, as_float)) return false;
      signed_number(body, s);
      numeric = true;
      break;
    }
    case 'x':
    case 'X':
      if (!v.if_int() && !v.if_string()) return false;
      format_hex(body, v, s.verb == 'X');
      // Hex of text is not numeric, so a zero flag still pads it with spaces.
      numeric = v.if_int() != nullptr;
      break;
    case 'q':
      if (!v.if_string()) return false;
      if (s.sharp && can_backquote(*v.if_string())) {
        body = '`' + *v.if_string() + '`';
      } else {
        append_quoted(body, *v.if_string());
      }
      break;
    case 'T':
      body = go_type_name(v);
      break;
    case 't':
      if (!v.if_bool()) return false;
      body = *v.if_bool() ? "true" : "false";
      break;
    default:
      return false;
  }
  pad(out, body, s, numeric);
  return true;
}

// Leaves i after the last digit. Digits past the cap are consumed but dropped, so n stays below
// 1000000 and cannot overflow: "1234567" reads as 123456. No digits give 0, so "%.f" means
// precision 0.
int read_number(std::string_view f, std::size_t& i) {
  int n = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    if (n < 100000) n = n * 10 + (f[i] - '0');
    ++i;
  }
  return n;
}

}  // namespace

void append_printf(std::string& out, std::string_view f, std::span<const value> args) {
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < f.size()) {
    std::size_t pct = f.find('%', i);
    if (pct == std::string_view::npos) {
      out += f.substr(i);
      break;
    }
    out += f.substr(i, pct - i);
    i = pct + 1;
    spec s;
    // A leading 0 is taken as a flag here, so in "%05d" the width read next is 5.
    for (; i < f.size(); ++i) {
      char c = f[i];
      if (c == '-')
        s.minus = true;
      else if (c == '+')
        s.plus = true;
      else if (c == '0')
        s.zero = true;
      else if (c == ' ')
        s.space = true;
      else if (c == '#')
        s.sharp = true;
      else
        break;
    }
    if (i < f.size() && f[i] >= '1' && f[i] <= '9') s.width = read_number(f, i);
    if (i < f.size() && f[i] == '.') {
      ++i;
      s.precision = read_number(f, i);
    }
    if (i >= f.size()) {
      out += "%!(NOVERB)";
      break;
    }
    s.verb = f[i++];
    // "%%" takes no argument, even with flags or a width before it.
    if (s.verb == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += "%!";
      out += s.verb;
      out += "(MISSING)";
      continue;
    }
    const value& v = args[next++];
    if (!format_one(out, s, v)) bad_verb(out, s.verb, v);
  }
  // Also reached after a directive without a verb, so unused arguments are reported then too.
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (std::size_t k = next; k < args.size(); ++k) {
      if (k > next) out += ", ";
      out += kind_name(args[k]);
      out += '=';
      append_value(out, args[k]);
    }
    out += ')';
  }
}

}  // namespace platform::tmpl::detail
