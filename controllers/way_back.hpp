// The way back to the page a reader left for a step that did not work out (a sign-in that was
// cancelled or failed): its address, and what a link to it calls it.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/failure.hpp"

namespace controllers {

// The text of a link back to a local path (and query), translated where it is shown: "Back to
// the search results", "Back to your workspace", ...; "Back to the home page" for "/" and a
// path that is not local, "Back to the page you came from" for any other.
std::string WayBackLabel(std::string_view target);

// A failure page that offers "Try again" (retry) and a way back to the page of next; next that is
// not a local path leads home.
platform::web::failure FailureWithWayBack(unsigned status, std::string title, std::string message,
                                          std::string retry, std::string_view next);

}  // namespace controllers
