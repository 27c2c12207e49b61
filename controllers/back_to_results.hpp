// Where a record page's "Back to results" leads: the results page the user came from.
#pragma once

#include <string>
#include <string_view>

namespace controllers {

// The local results target (path and query, "/search?q=sea&page=2") to go back to: the
// "from" parameter when it is one, else the Referer when it is a results page of this same
// host (the request's Host). Anything else, a page elsewhere included, gives the empty text,
// so the link can never lead off the site.
std::string BackToResults(std::string_view from, std::string_view referer, std::string_view host);

}  // namespace controllers
