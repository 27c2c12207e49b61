// Where a redirect may send a browser that asked to come back somewhere: only to a path of
// this site, never to another one (an open redirect).
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// A path of this site, optionally with a query: a single leading "/", no scheme, no "//" or
// "/\" that a browser would read as another host, no backslash anywhere, no control
// character, and no escaped "/" or "\" in the path that a server might decode into one.
bool is_local_path(std::string_view target);

// The target fit for a Location header: bytes outside visible ASCII percent-escaped.
std::string location_escape(std::string_view target);

}  // namespace platform::web
