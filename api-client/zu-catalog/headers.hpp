// Header names and values as the request builder writes them.
#pragma once

#include "api-client/zu-catalog/error.hpp"
#include "platform/http/client.hpp"

#include <string>
#include <string_view>

namespace swagger {

// The canonical form of a header name: the first letter and every letter after a hyphen upper
// case, the others lower case. A name holding a byte that no header name may hold is returned
// unchanged.
std::string canonicalHeaderKey(std::string_view name);

// An error when a header name is not a token or a value holds control characters (which would
// let a value start header lines of its own).
error checkHeaders(const platform::http::header_list& headers);

}  // namespace swagger
