/*
 * Answers catalog searches and single records as JSON, and closes the namespace with an answer for
 * every request that no other route takes. An action asks the catalog, then ends in Answer or in
 * Fail, which write the data or the problem. A search passes through the same view as the search
 * page before it becomes JSON, while a record goes out directly. Searches use two stores in the
 * portal's services that outlast the request: SearchAnswers for the catalog's answers and
 * PreparedSearches for the views' preparation.
 */
#include "controllers/api.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/api_links.hpp"
#include "controllers/api_problem.hpp"
#include "controllers/record_routes.hpp"
#include "controllers/search_text.hpp"
#include "models/config.hpp"
#include "platform/text/ascii.hpp"
#include "platform/web/asset_names.hpp"
#include "platform/web/path_segments.hpp"
#include "portal/record_values.hpp"
#include "search/json.hpp"
#include "search/view.hpp"

namespace controllers {

namespace {

// The reader gets this fixed text; the catalog's own error text is not passed on.
constexpr std::string_view kCatalogUnavailable =
    "The catalog could not be reached or did not answer properly.";

// Every method a request may name: the namespace answers each of them itself.
const std::vector<std::string_view> kAnyMethod{
    "GET",     "POST",  "PUT",  "DELETE", "PATCH",    "OPTIONS",   "HEAD", "TRACE",
    "CONNECT", "MKCOL", "COPY", "MOVE",   "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK"};

// Whether a path below /api/v1 names something the API reads (with GET and HEAD).
bool NamesResource(std::string_view path) {
  // For /api/v1/search the segments are api, v1 and search, and only what follows the first two is
  // judged. /api/v1 itself leaves nothing over and names no resource.
  auto segments = platform::web::split_segments(path);
  if (segments.size() < 2 || segments[0] != "api" || segments[1] != "v1") return false;
  const std::span<const std::string_view> rest = std::span(segments).subspan(2);
  if (rest.size() == 1 && (rest[0] == "search" || rest[0] == "workspace")) return true;
  // Workflows are read by OwnWorkApiController, but their wrong methods are judged here, so a
  // change to its routes has to be repeated in this function. /workflows and /workflows/7 are
  // known, /workflows/7/x is not.
  if (!rest.empty() && rest[0] == "workflows") return rest.size() <= 2;
  return (rest.size() == 1 || rest.size() == 2) && models::FindResourceKind(rest[0]);
}

}  // namespace

void ApiController::Answer(const boost::json::value& body) { AnswerApiData(*this, body); }

void ApiController::Fail(unsigned status, std::string_view message) {
  AnswerApiProblem(*this, status, message);
}

// A timeout is told apart from the other failures by its status alone; both carry the same text.
void ApiController::FailCatalog(const swagger::Error& err) {
  Fail(err.TimedOut() ? 504 : 502, kCatalogUnavailable);
}

asio::awaitable<void> ApiController::GetSearch() {
  // As the search page does: one call with the word as given, the view worked out from it.
  const auto search = ReadSearchRequest(query());
  // Too long a text is refused before the catalog is asked anything.
  if (!search) {
    Fail(400, kSearchTextTooLong);
    co_return;
  }
  auto found = co_await services().Catalog->SearchApi.SharedSearchByWord(
      CatalogContext(), search->Word, services().SearchAnswers);
  if (found.err) {
    services().CatalogWarnings.warn(found.err.Error(), request_id());
    FailCatalog(found.err);
    co_return;
  }
  const auto view = search::SearchView(portal::RecordValue(std::move(found.value)), search->Query,
                                       services().PreparedSearches);
  // One list of links feeds both the body and the Link header, so the two cannot disagree. They
  // are absolute, built on the portal's configured address.
  const std::string portal = models::PortalAddress(services().Site);
  const auto links = SearchPageLinks(view, portal);
  auto answer = search::SearchJSON(view, portal);
  answer.as_object()["links"] = LinksJSON(links);
  set_header("Link", LinkHeader(links));
  Answer(answer);
}

asio::awaitable<void> ApiController::GetRecord(const models::ResourceKind& kind, std::string id) {
  // A missing record is an ordinary answer, 404 with the kind named; every other error is the
  // catalog's failure.
  auto fetched = co_await kind.fetchOne(*services().Catalog, CatalogContext(), id);
  if (!fetched.err) {
    Answer(models::RecordJSON(fetched.value));
  } else if (fetched.err.NotFound()) {
    // Works on a copy, since the kind's description is shared. The first letter is lowered because
    // the word stands in the middle of the sentence.
    std::string what = kind.singular;
    what[0] = platform::text::to_lower(what[0]);
    Fail(404, "The catalog holds no " + what + " with this ID.");
  } else {
    FailCatalog(fetched.err);
  }
}

asio::awaitable<void> ApiController::GetRecordById(std::string word) {
  // The route's pattern takes any single segment, so the word may be no kind at all.
  const auto* kind = models::FindResourceKind(word);
  if (!kind) {
    Fail(404, "");
    co_return;
  }
  const auto& given = query();
  // When id is given more than once, the first one counts. An id without a value is still passed
  // to the catalog.
  auto id = std::find_if(given.begin(), given.end(), [](const auto& p) { return p.first == "id"; });
  if (id == given.end()) {
    Fail(400, "Name the record in the id parameter: /api/v1/" + word + "?id=<ID>.");
    co_return;
  }
  co_await GetRecord(*kind, id->second);
}

asio::awaitable<void> ApiController::Unknown() {
  // A preflight is answered before the path is looked at, so it gets 204 even for a path that does
  // not exist.
  if (method() == "OPTIONS") {
    set_status(204);
    for (const auto& [name, value] : ApiPreflightHeaders()) set_header(name, value);
    co_return;
  }
  // A known path that ends up here was asked with a method it does not offer, and 405 has to say
  // which ones it does. Testing this after the plain 404 would hide the difference.
  if (NamesResource(path())) {
    set_header("Allow", "GET, HEAD, OPTIONS");
    Fail(405, "");
    co_return;
  }
  Fail(404, "");
}

std::vector<platform::web::declared_route<ApiController>> ApiController::Declarations() {
  std::vector<platform::web::declared_route<ApiController>> routes;
  routes.push_back({"GetSearch", "/search", {"GET", "HEAD"}, &ApiController::GetSearch});
  AddRecordRoutes(routes, "GetRecord", {"GET", "HEAD"}, &ApiController::GetRecord);
  // A record by an ID that a path cannot carry ("..").
  routes.push_back({"GetRecordById", "/:kind", {"GET", "HEAD"}, &ApiController::GetRecordById});
  // The catch-all lists every method, OPTIONS included; without it, preflights and wrong methods
  // would not reach Unknown.
  routes.push_back({"Unknown", "/*", kAnyMethod, &ApiController::Unknown});
  return routes;
}

}  // namespace controllers
