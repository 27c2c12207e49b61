// The template functions through which pages show catalog records of any of the four types.
#pragma once

#include "platform/tmpl/engine.hpp"

namespace views {

// Enters getID, getName, getShortDescription, getLogo, getType, getRtype,
// searchResourceToList and pathescape (one path segment of a link), the formatting functions
// of record_format.hpp and the structured data of structured_data.hpp, into the function
// table; call before any template is parsed.
void RegisterFunctions(platform::tmpl::function_table& functions);

}  // namespace views
