// What a page shows when the catalog fails it.
#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

// 502 with the "Catalog unavailable" failure page: the catalog could not be reached or did
// not answer properly.
void ShowCatalogUnavailable(platform::web::controller& c);

}  // namespace controllers
