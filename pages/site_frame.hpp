// The page data of the site frame that every page and failure page renders in.
#pragma once

#include "models/config.hpp"
#include "platform/web/page_frame.hpp"

namespace pages {

// "Website" and "Email" for the footer; "SignedInAs", the signed-in address or empty;
// "SignInNext", the local page a "Sign in" link comes back to (empty: the user page).
platform::web::page_frame SiteFrame(const models::PortalSettings& site);

}  // namespace pages
