// Entity tags (ETag, If-None-Match).
#pragma once

#include <string_view>

namespace platform::web {

// True when an If-None-Match list names etag (a quoted tag such as "\"3f2a\"") or is "*".
// The comparison is the weak one HTTP asks for here: a W/ prefix on either side is ignored.
// An empty header matches nothing.
bool none_match_names(std::string_view if_none_match, std::string_view etag);

}  // namespace platform::web
