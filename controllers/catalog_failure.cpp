#include "controllers/catalog_failure.hpp"

#include "platform/i18n/catalogs.hpp"

namespace controllers {

using platform::i18n::N_;

void ShowCatalogUnavailable(platform::web::controller& c, const swagger::Error& err) {
  // Texts of failure pages are translated when the page is shown, in its language.
  c.show_failure(err.TimedOut() ? 504 : 502, N_("Catalog unavailable"),
                 N_("The catalog could not be reached or did not answer properly. Please try "
                    "again in a moment."));
}

}  // namespace controllers
