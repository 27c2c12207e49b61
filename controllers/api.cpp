#include "controllers/api.hpp"

#include <boost/json/serialize.hpp>
#include <utility>

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/record_routes.hpp"
#include "controllers/search_text.hpp"
#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "platform/text/ascii.hpp"
#include "portal/record_values.hpp"
#include "search/json.hpp"
#include "search/view.hpp"

namespace controllers {

namespace {

constexpr std::string_view kCatalogUnavailable =
    "The catalog could not be reached or did not answer properly.";

}  // namespace

void ApiController::Answer(unsigned status, const boost::json::value& body) {
  set_status(status);
  // Public catalog data: any page may read it, but never with the browser's cookies.
  set_header("Access-Control-Allow-Origin", "*");
  write_body(boost::json::serialize(body), "application/json");
}

void ApiController::Fail(unsigned status, std::string_view message) {
  Answer(status, boost::json::object{{"error", message}});
}

asio::awaitable<void> ApiController::GetSearch() {
  // As the search page does: one call with the word as given, the view worked out from it.
  const auto search = ReadSearchRequest(query());
  if (!search) {
    Fail(400, kSearchTextTooLong);
    co_return;
  }
  auto found = co_await services().Catalog->SearchApi.SharedSearchByWord(
      swagger::Background(), search->Word, services().SearchAnswers);
  if (found.err) {
    platform::log::warning(found.err.Error());
    Fail(502, kCatalogUnavailable);
    co_return;
  }
  const auto view = search::SearchView(portal::RecordValue(std::move(found.value)), search->Query,
                                       services().PreparedSearches);
  Answer(200, search::SearchJSON(view, models::PortalAddress(services().Site)));
}

asio::awaitable<void> ApiController::GetRecord(const models::ResourceKind& kind, std::string id) {
  auto fetched = co_await kind.fetchOne(*services().Catalog, id);
  if (!fetched.err) {
    Answer(200, models::RecordJSON(fetched.value));
  } else if (fetched.err.NotFound()) {
    std::string what = kind.singular;
    what[0] = platform::text::to_lower(what[0]);
    Fail(404, "The catalog holds no " + what + " with this ID.");
  } else {
    Fail(502, kCatalogUnavailable);
  }
}

asio::awaitable<void> ApiController::Unknown() {
  if (method() == "OPTIONS") {
    // A preflight: reading is all the API allows, from anywhere.
    set_status(204);
    set_header("Access-Control-Allow-Origin", "*");
    set_header("Access-Control-Allow-Methods", "GET, HEAD");
    set_header("Access-Control-Max-Age", "86400");
    co_return;
  }
  Fail(404, "No such API path.");
}

std::vector<platform::web::declared_route<ApiController>> ApiController::Declarations() {
  std::vector<platform::web::declared_route<ApiController>> routes;
  routes.push_back({"GetSearch", "/search", {"GET", "HEAD"}, &ApiController::GetSearch});
  AddRecordRoutes(routes, "GetRecord", {"GET", "HEAD"}, &ApiController::GetRecord);
  routes.push_back({"Unknown", "/*", {"GET", "HEAD", "OPTIONS"}, &ApiController::Unknown});
  return routes;
}

}  // namespace controllers
