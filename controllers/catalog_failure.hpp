// What a page shows when the catalog fails it.
#pragma once

#include <optional>
#include <string>

#include "platform/web/controller.hpp"

namespace controllers {

// 502 with the "Catalog unavailable" failure page: the catalog could not be reached or did
// not answer properly. It offers "Try again" (the same request) and, for a search, keeps the
// search text in a search box.
void ShowCatalogUnavailable(platform::web::controller& c,
                            std::optional<std::string> search_word = std::nullopt);

}  // namespace controllers
