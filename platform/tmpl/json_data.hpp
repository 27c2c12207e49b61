// Values written as JSON inside a <script> data block (type application/ld+json or
// application/json), which the browser never runs but whose text must not end the element.
#pragma once

#include <string>

#include "platform/tmpl/value.hpp"

namespace platform::tmpl::detail {

// v as JSON: text as a string, lists as arrays, maps as objects, numbers and truth values as
// they are; nil, records and numbers JSON has no form for as null. "<", ">" and "&" and the
// line and paragraph separators are written as \u escapes, so no "</script" or "<!--" can
// come of a value.
void append_json_data(std::string& out, const value& v);

}  // namespace platform::tmpl::detail
