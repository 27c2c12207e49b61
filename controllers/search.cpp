#include "controllers/search.hpp"

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/notice.hpp"
#include "controllers/own_work.hpp"
#include "controllers/search_text.hpp"
#include "platform/i18n/catalogs.hpp"
#include "portal/record_values.hpp"
#include "search/view.hpp"

namespace controllers {

asio::awaitable<void> SearchController::Get() {
  const auto search = ReadSearchRequest(query());
  if (!search) {
    show_failure(400, platform::i18n::N_("Search text too long"), kSearchTextTooLong);
    co_return;
  }
  // The word goes to the catalog as typed: an empty one lists everything.
  auto found = co_await services().Catalog->SearchApi.SharedSearchByWord(
      CatalogContext(), search->Word, services().SearchAnswers);
  if (found.err) {
    services().CatalogWarnings.warn(found.err.Error(), request_id());
    ShowCatalogUnavailable(*this, found.err, search->Word);
    co_return;
  }
  auto list = portal::RecordValue(std::move(found.value));
  // Facets, filters, sort and the page are worked out here from the answer as it came.
  data()["Search"] = search::SearchView(list, search->Query, services().PreparedSearches);
  data()["list"] = std::move(list);
  data()["Notice"] = TakeNotice(*this);
  data()["Mine"] = co_await OwnWorkspacePaths(*this, services());
  set_template("search.tpl");
}

}  // namespace controllers
