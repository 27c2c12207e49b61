#include "controllers/catalog_failure.hpp"

#include <utility>

#include "platform/web/local_path.hpp"

namespace controllers {

void ShowCatalogUnavailable(platform::web::controller& c, std::optional<std::string> search_word) {
  platform::web::failure f(502, "Catalog unavailable",
                           "The catalog could not be reached or did not answer properly. Please "
                           "try again in a moment.");
  // Only a page can be asked for again; a form's answer is not.
  if (c.method() == "GET" && platform::web::is_local_path(c.target()))
    f.retry = std::string(c.target());
  f.search_word = std::move(search_word);
  c.show_failure(std::move(f));
}

}  // namespace controllers
