/*
 * Turns values into text appended to a caller's string, and names their kinds for error messages.
 * Printing visits the value's variant, and append_value and append_nested call each other to go
 * down through lists and maps. Nothing here escapes for HTML; the executor does that to the
 * printed text.
 */
#include "platform/tmpl/format.hpp"

#include <charconv>
#include <cmath>

namespace platform::tmpl::detail {

// Text held directly and text behind a shared pointer get the same name, so messages don't tell
// them apart. A record gives its own type name.
std::string_view kind_name(const value& v) {
  struct visitor {
    std::string_view operator()(std::monostate) const { return "nil"; }
    std::string_view operator()(bool) const { return "bool"; }
    std::string_view operator()(std::int64_t) const { return "int"; }
    std::string_view operator()(double) const { return "float"; }
    std::string_view operator()(const std::string&) const { return "text"; }
    std::string_view operator()(const std::shared_ptr<const std::string>&) const { return "text"; }
    std::string_view operator()(const std::shared_ptr<const list>&) const { return "list"; }
    std::string_view operator()(const std::shared_ptr<const map>&) const { return "map"; }
    std::string_view operator()(const std::shared_ptr<const record>& r) const {
      return r ? r->type_name() : "nil";
    }
  };
  return std::visit(visitor{}, v.raw());
}

void append_double(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? "+Inf" : "-Inf";
    return;
  }
  // to_chars without a precision writes the shortest digits that read back as the same double,
  // whatever the locale: 0.1 gives 0.1 and 3.0 gives 3. That takes at most 24 characters, so buf
  // is large enough.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

namespace {

// A null prints as nothing on its own but must show inside a collection: 1, null, 2 in a list
// gives [1 <nil> 2].
void append_nested(std::string& out, const value& v) {
  if (v.is_null())
    out += "<nil>";
  else
    append_value(out, v);
}

}  // namespace

void append_value(std::string& out, const value& v) {
  struct visitor {
    std::string& out;
    void operator()(std::monostate) const {}
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(std::int64_t i) const { append_int(out, i); }
    void operator()(double d) const { append_double(out, d); }
    void operator()(const std::string& s) const { out += s; }
    void operator()(const std::shared_ptr<const std::string>& s) const { out += *s; }
    void operator()(const std::shared_ptr<const list>& l) const {
      out += '[';
      bool first = true;
      for (const value& e : *l) {
        if (!first) out += ' ';
        first = false;
        append_nested(out, e);
      }
      out += ']';
    }
    void operator()(const std::shared_ptr<const map>& m) const {
      out += "map[";
      bool first = true;
      for (const auto& [k, e] : *m) {
        if (!first) out += ' ';
        first = false;
        out += k;
        out += ':';
        append_nested(out, e);
      }
      out += ']';
    }
    // Only the type name is printed, so no field is read or computed here.
    void operator()(const std::shared_ptr<const record>& r) const {
      out += '{';
      out += r->type_name();
      out += '}';
    }
  };
  std::visit(visitor{out}, v.raw());
}

void append_print(std::string& out, std::span<const value> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A space goes only between neighbours that are both not text: 1, 2, "a", 3 gives 1 2a3. A
    // null counts as not text, though it prints nothing.
    if (i > 0 && !args[i].if_string() && !args[i - 1].if_string()) out += ' ';
    append_value(out, args[i]);
  }
}

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // unsigned char keeps bytes from 0x80 up out of the control range below, so UTF-8 text is copied
  // unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        // Always two hex digits, high half first: 0x1b gives \x1b.
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace platform::tmpl::detail
