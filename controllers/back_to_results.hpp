// Where a record page's "Back to results" leads: the results page the user came from; and
// where a workspace form returns to.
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

// Where a workspace form (add, remove) sends the browser after the change: back to the page it
// was on (return_to), at the item's hit, focused there (#hit-<kind>-<id>), when that is a page of
// this site; else the workspace.
std::string BackToHit(std::string_view return_to, std::string_view kind_word, std::string_view id);

}  // namespace controllers
