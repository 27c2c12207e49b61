// Where a record page's "Back to results" leads: the results page the user came from.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace controllers {

// The local results target (path and query, "/search?q=sea&page=2") to go back to: the
// "from" parameter when it is one, else the Referer when it is a results page of one of the
// portal's own hosts (the request's Host; the host of the portal's address, which a proxy in
// front may not pass on). Anything else, a page elsewhere included, gives the empty text, so
// the link can never lead off the site.
std::string BackToResults(std::string_view from, std::string_view referer,
                          std::initializer_list<std::string_view> own_hosts);

}  // namespace controllers
