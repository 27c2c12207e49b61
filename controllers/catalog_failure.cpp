#include "controllers/catalog_failure.hpp"

namespace controllers {

void ShowCatalogUnavailable(platform::web::controller& c, const swagger::Error& err) {
  c.show_failure(err.TimedOut() ? 504 : 502, "Catalog unavailable",
                 "The catalog could not be reached or did not answer properly. Please try again "
                 "in a moment.");
}

}  // namespace controllers
