// How a request finds its route beyond the plain match: HEAD is answered wherever GET is, and a
// 405 names the methods the path does answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/web/router.hpp"
#include "platform/web/static_files.hpp"

namespace platform::web {

// The route for a method and a path as received (see match_raw_path); a HEAD that no route
// takes goes to the GET route.
std::optional<route_match> route_for_request(const router& routes, std::string_view method,
                                             std::string_view raw_path);

// The method whose action a request runs: that of a HEAD is the GET's, unless the route maps
// HEAD to an action of its own (a "*" mapping counts).
std::string_view action_method(const router::route& route, std::string_view method);

// The Allow value of a 405 for a decoded path: the methods its routes have actions for
// ("GET, HEAD" for a verb route, whose controllers define Get only), HEAD beside each GET, and
// GET and HEAD where a static file answers (statics may be null); empty when nothing answers
// the path.
std::string allowed_methods(const router& routes, const static_files* statics,
                            std::string_view path);

}  // namespace platform::web
