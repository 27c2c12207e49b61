// The values of literals in actions: quoted text and numbers.
#pragma once

#include "platform/tmpl/value.hpp"

#include <string>
#include <string_view>

namespace platform::tmpl::detail {

// The text of "..." (Go escapes: \n \t \xFF \u00e9 \101 ...) or `...`; false on a
// malformed escape.
bool unquote(std::string_view quoted, std::string& out);

// Decimal or 0x integers (64-bit), else floats; false when t is no number.
bool parse_number(std::string_view t, value& out);

}  // namespace platform::tmpl::detail
