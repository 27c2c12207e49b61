// What a page shows when the catalog fails it.
#pragma once

#include "api-client/zu-catalog/error.hpp"
#include "platform/web/controller.hpp"

namespace controllers {

// The "Catalog unavailable" failure page for the call's error: 504 when the call ran out of
// time, else 502 (the catalog could not be reached or did not answer properly).
void ShowCatalogUnavailable(platform::web::controller& c, const swagger::Error& err);

}  // namespace controllers
