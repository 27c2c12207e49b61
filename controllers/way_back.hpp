// The way back to the page a reader left for a step that did not work out (a sign-in that was
// cancelled or failed): its address, and what a link to it calls it.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/failure.hpp"

namespace controllers {

// "the search results", "the workspace", ... for a local path (and query); "the home page" for
// "/", any other path, or one that is not local.
std::string WayBackLabel(std::string_view target);

// A failure page that offers "Try again" (retry) and "Back to <the page of next>"; next that is
// not a local path leads home.
platform::web::failure FailureWithWayBack(unsigned status, std::string title, std::string message,
                                          std::string retry, std::string_view next);

}  // namespace controllers
