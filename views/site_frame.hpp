// The page data of the site frame that every page and failure page renders in.
#pragma once

#include "models/config.hpp"
#include "platform/web/page_frame.hpp"

namespace views {

// "Website" and "Email" for the footer; "SignedInAs", the signed-in address or empty;
// "SignInNext", the local page a "Sign in" link comes back to (empty: the user page); "Kinds", the
// resource kinds in their order, each a map of Word, Singular, Plural and SearchField;
// "KindByWord", the same maps by word.
platform::web::page_frame SiteFrame(const models::PortalSettings& site);

}  // namespace views
