// What a page shows when the catalog fails it.
#pragma once

#include <optional>
#include <string>

#include "api-client/zu-catalog/error.hpp"
#include "platform/web/controller.hpp"

namespace controllers {

// The "Catalog unavailable" failure page for the call's error: 504 when the call ran out of
// time, else 502 (the catalog could not be reached or did not answer properly). It offers
// "Try again" (the same request) and, for a search, keeps the search text in a search box.
void ShowCatalogUnavailable(platform::web::controller& c, const swagger::Error& err,
                            std::optional<std::string> search_word = std::nullopt);

}  // namespace controllers
