// Decides, once at parse time, how each output action of a template is escaped, from the
// HTML context it sits in; refuses actions in places no escaping makes safe.
#pragma once

#include "platform/tmpl/ast.hpp"

#include <string>

namespace platform::tmpl::detail {

// Every template starts and must end in HTML text. Errors read "file:line: message".
bool escape_template(template_def& t, std::string& error);

}  // namespace platform::tmpl::detail
