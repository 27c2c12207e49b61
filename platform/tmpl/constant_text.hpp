// Output actions whose value is known when the template is parsed, written then.
#pragma once

#include "platform/tmpl/ast.hpp"

namespace platform::tmpl::detail {

// Turns each output of a literal (a constant function's call on literals is one by now) into
// its escaped text, and joins neighbouring texts, so that a run steps through fewer nodes.
// Call after escape_template, which decides how each output is escaped.
void write_constants(template_def& t);

}  // namespace platform::tmpl::detail
