// Whether a state-changing request comes from the portal's own pages, by fetch metadata and,
// from browsers that send none, by Origin. A request carrying neither comes from no browser
// page (or a very old browser), which no other site can make a browser send.
#pragma once

#include <string_view>

namespace platform::web {

// sec_fetch_site: the Sec-Fetch-Site header; origin: the Origin header; host: the Host header.
// Empty means absent.
bool from_same_origin(std::string_view sec_fetch_site, std::string_view origin,
                      std::string_view host);

}  // namespace platform::web
