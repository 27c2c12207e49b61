// Printing values as templates show them, and a Go-like printf.
#pragma once

#include "platform/tmpl/value.hpp"

#include <charconv>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform::tmpl::detail {

// "nil", "bool", "int", "float", "text", "list", "map", or the record's type name.
std::string_view kind_name(const value& v);

// Out: a std::string or an output_buffer.
template <class Out>
void append_int(Out& out, std::int64_t i) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}
// Shortest text that reads back as the same double.
void append_double(std::string& out, double d);
// nil prints as nothing; inside a list or map as <nil>. Lists print as [a b], maps as
// map[k:v k2:v2], records as {TypeName}.
void append_value(std::string& out, const value& v);
// Go's Sprint: operands separated by a space when neither side is a text.
void append_print(std::string& out, std::span<const value> args);
// Verbs %v %s %d %f %e %g %x %X %q (%#q: backquoted when it can be) %t %T (Go's type names)
// %%, with flags, width and precision; a wrong operand
// prints Go's %!verb(type=value) marks instead of failing.
void append_printf(std::string& out, std::string_view format, std::span<const value> args);
// Go-style double-quoted text with backslash escapes.
void append_quoted(std::string& out, std::string_view s);

}  // namespace platform::tmpl::detail
