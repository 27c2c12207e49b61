// The values of literals in actions: quoted text and numbers.
#pragma once

#include "platform/tmpl/value.hpp"

#include <string>
#include <string_view>

namespace platform::tmpl::detail {

// The text of "..." (Go escapes: \n \t \xFF \u00e9 \101 ...) or `...`; false on a
// malformed escape.
bool unquote(std::string_view quoted, std::string& out);

// A number in Go's syntax (0x, 0o, 0b and 0 prefixes, "_" separators, hexadecimal floats):
// an integer (64-bit) unless it has a fraction or an exponent; false when t is no number.
bool parse_number(std::string_view t, value& out);

// A character constant ('a', '\n', '\xff', '\u00e9'): its code point; false when malformed.
bool parse_character(std::string_view quoted, value& out);

}  // namespace platform::tmpl::detail
