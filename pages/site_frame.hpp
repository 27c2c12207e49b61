// The page data of the site frame that every page and failure page renders in.
#pragma once

#include <span>
#include <string>

#include "models/config.hpp"
#include "pages/page_language.hpp"
#include "platform/web/page_frame.hpp"

namespace pages {

// "Website" and "Email" for the footer; "SignedInAs", the signed-in address or empty;
// "SignInNext", the local page a "Sign in" link comes back to (empty: the user page). With
// more than one language (languages, the application's, in its order): "Languages" for the
// language menu (each "Tag", "Name" and "Current"), "LanguageName" (the page's), "Here" (the
// page the menu comes back to; empty on failure pages), and "Alternates", the page in each
// language for search engines (each "Lang" and an absolute "URL", "x-default" last).
platform::web::page_frame SiteFrame(const models::PortalSettings& site,
                                    std::span<const std::string> languages = OfferedLanguages());

}  // namespace pages
