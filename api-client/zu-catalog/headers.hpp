// Header names as the request builder writes them.
#pragma once

#include <string>
#include <string_view>

namespace swagger {

// The canonical form of a header name: the first letter and every letter after a hyphen upper
// case, the others lower case. A name holding a byte that no header name may hold is returned
// unchanged.
std::string canonicalHeaderKey(std::string_view name);

}  // namespace swagger
