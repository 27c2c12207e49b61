#include "controllers/catalog_failure.hpp"

#include <utility>

#include "platform/i18n/catalogs.hpp"
#include "platform/web/local_path.hpp"

namespace controllers {

using platform::i18n::N_;

void ShowCatalogUnavailable(platform::web::controller& c, const swagger::Error& err,
                            std::optional<std::string> search_word) {
  // Texts of failure pages are translated when the page is shown, in its language.
  platform::web::failure f(err.TimedOut() ? 504 : 502, N_("Catalog unavailable"),
                           N_("The catalog could not be reached or did not answer properly. "
                              "Please try again in a moment."));
  // Only a page can be asked for again; a form's answer is not.
  if (c.method() == "GET" && platform::web::is_local_path(c.target()))
    f.retry = std::string(c.target());
  f.search_word = std::move(search_word);
  c.show_failure(std::move(f));
}

}  // namespace controllers
