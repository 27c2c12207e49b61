#include "controllers/search.hpp"

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/notice.hpp"
#include "search/view.hpp"

namespace controllers {

asio::awaitable<void> SearchController::Get() {
  // The word goes to the catalog as typed: an empty one lists everything.
  auto found = co_await services().Catalog->SearchApi.SharedSearchByWord(
      CatalogContext(), get_string("q"), services().SearchAnswers);
  if (found.err) {
    services().CatalogWarnings.warn(found.err.Error(), request_id());
    ShowCatalogUnavailable(*this, found.err);
    co_return;
  }
  auto list = swagger::ToValue(std::move(found.value));
  // Facets, filters, sort and the page are worked out here from the answer as it came.
  data()["Search"] = search::SearchView(list, query(), services().PreparedSearches);
  data()["list"] = std::move(list);
  data()["Notice"] = TakeNotice(*this);
  set_template("search.tpl");
}

}  // namespace controllers
