#include "pages/site_frame.hpp"

#include <memory>
#include <string>

#include "platform/web/local_path.hpp"

namespace pages {

namespace {

using platform::tmpl::value;

value Shared(std::string text) {
  return value(std::make_shared<const std::string>(std::move(text)));
}

// The page a "Sign in" link comes back to: this one, unless it is a step of signing in or out
// itself (whose query may hold a sign-in code) or not a local path.
std::string SignInNext(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  for (std::string_view own : {"/oidc", "/oidc-callback", "/logout", "/login"}) {
    if (path == own) return {};
  }
  return platform::web::is_local_path(target) ? std::string(target) : std::string();
}

}  // namespace

platform::web::page_frame SiteFrame(const models::PortalSettings& site) {
  // Made once: every page then shares these texts instead of copying them.
  return [website = Shared(site.Website), email = Shared(site.Email),
          portal = Shared(models::PortalAddress(site))](
             platform::tmpl::map& data, const platform::web::frame_request& request) {
    using platform::web::add_frame_value;
    add_frame_value(data, "Website", website);
    add_frame_value(data, "Email", email);
    add_frame_value(data, "PortalURL", portal);  // for canonical links
    std::string login;
    if (request.browser_session) login = request.browser_session->get("login").value_or("");
    add_frame_value(data, "SignedInAs", std::move(login));
    add_frame_value(data, "SignInNext", SignInNext(request.target));
  };
}

}  // namespace pages
