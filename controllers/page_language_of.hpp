// The language of the page a request is answered with, for the texts a controller translates
// at once: those with a number or a name in them, a confirmation's, a name it gives new work.
#pragma once

#include "pages/page_language.hpp"
#include "platform/web/controller.hpp"
#include "portal/services.hpp"

namespace controllers {

// English when the portal was built without its languages.
inline const pages::PageLanguage& PageLanguageOf(const platform::web::controller& c,
                                                 const portal::Services& services) {
  return services.Languages ? services.Languages->At(c.language()) : pages::SourceLanguage();
}

}  // namespace controllers
