#include "platform/web/same_origin.hpp"

namespace platform::web {

bool from_same_origin(std::string_view sec_fetch_site, std::string_view origin,
                      std::string_view host) {
  // "none": the user's own action, such as a bookmark, not another site's page.
  if (!sec_fetch_site.empty()) return sec_fetch_site == "same-origin" || sec_fetch_site == "none";
  if (origin.empty()) return true;
  const auto scheme_end = origin.find("://");
  return scheme_end != std::string_view::npos && !host.empty() &&
         origin.substr(scheme_end + 3) == host;
}

}  // namespace platform::web
