#include "controllers/search.hpp"

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/notice.hpp"
#include "platform/log/log.hpp"
#include "portal/record_values.hpp"
#include "views/search_view.hpp"

namespace controllers {

asio::awaitable<void> SearchController::Get() {
  // The word goes to the catalog as typed: an empty one lists everything.
  auto found = co_await swagger::ZUCatalogAPI->SearchApi.SharedSearchByWord(
      swagger::Background(), get_string("q"));
  if (found.err) {
    platform::log::warning(found.err.Error());
    ShowCatalogUnavailable(*this);
    co_return;
  }
  auto list = portal::RecordValue(std::move(found.value));
  // Facets, filters, sort and the page are worked out here from the answer as it came.
  data()["Search"] = views::SearchView(list, query());
  data()["list"] = std::move(list);
  data()["Notice"] = TakeNotice(*this);
  set_template("search.tpl");
}

}  // namespace controllers
