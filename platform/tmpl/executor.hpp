// Runs a parsed template against a value, appending the escaped output.
#pragma once

#include "platform/tmpl/ast.hpp"

#include <string>
#include <vector>

namespace platform::tmpl::detail {

// resolved maps a call id to the template it calls for the entry being executed (null: a
// {{block}} falls back to its body). Returns an empty text, or the error.
std::string execute(const template_def& entry, const std::vector<const template_def*>& resolved,
                    const value& data, std::string& out);

}  // namespace platform::tmpl::detail
