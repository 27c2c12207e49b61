/*
 * Serves the catalog's data sets as RDF and picks the RDF form a client's Accept header asks for.
 * GetCatalog fetches the whole list, cuts out one page and passes its graph to AnswerRdf, which
 * writes it with the form's own writer. RdfFormAsked and AnswerRdf also serve callers that offer
 * RDF beside an HTML page. kForms is the one table behind both the choice of form and the routes.
 */
#include "controllers/dcat.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "platform/text/ascii.hpp"

namespace controllers {

namespace {

// The order matters twice: on equal weights RdfFormAsked keeps the earlier form, and Declarations
// pairs entries with paths by index.
const std::array<RdfForm, 3> kForms{{
    {"ttl", "text/turtle; charset=utf-8", pages::WriteTurtle},
    {"jsonld", "application/ld+json", pages::WriteJsonLd},
    {"rdf", "application/rdf+xml", pages::WriteRdfXml},
}};

// The page a query asks for: a positive number, the largest one when it is too long to hold.
std::int64_t PageAsked(const std::string& text) {
  std::int64_t n = 1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a number: "2x" gives 1, as do "0" and "-5".
  if (end != text.data() + text.size() || text.empty()) return 1;
  // A number too long for 64 bits gives the maximum, which GetCatalog then cuts to the last page.
  if (error == std::errc::result_out_of_range && text.front() != '-')
    return std::numeric_limits<std::int64_t>::max();
  return error == std::errc() && n >= 1 ? n : 1;
}

// The weight an Accept header gives a media type ("text/turtle;q=0.9"), named itself or, where
// ranges count, by a range ("text/*", "*/*"); -1 when it is not named.
double WeightOf(std::string_view accept, std::string_view type, bool ranges) {
  double best = -1;
  std::size_t start = 0;
  while (start <= accept.size()) {
    auto end = std::min(accept.find(',', start), accept.size());
    std::string_view item = accept.substr(start, end - start);
    start = end + 1;
    auto semicolon = item.find(';');
    std::string range = platform::text::to_lower(item.substr(0, semicolon));
    // Items after a comma usually start with a space, which would spoil the comparison with the
    // type.
    std::erase(range, ' ');
    double q = 1;
    if (semicolon != std::string_view::npos) {
      auto at = item.find("q=", semicolon);
      if (at != std::string_view::npos) {
        std::string_view value = item.substr(at + 2);
        double parsed = 0;
        auto [_, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (error == std::errc()) q = parsed;
      }
    }
    const std::string_view major = type.substr(0, type.find('/'));
    const bool names = range == type || range == std::string(major) + "/*" || range == "*/*";
    // The exact type wins over a wildcard of any weight.
    if (range == type) return q;
    if (names && ranges) best = std::max(best, q * 0.999);
  }
  return best;
}

}  // namespace

const RdfForm* RdfFormAsked(std::string_view accept) {
  const double html = WeightOf(accept, "text/html", true);
  const RdfForm* chosen = nullptr;
  // Starting at 0 with a strict comparison leaves out types that are not named (-1) and those
  // refused with q=0.
  double best = 0;
  for (const auto& form : kForms) {
    // Turtle's media type carries a charset, which has to go before it is compared with the
    // header.
    const std::string_view type = form.media_type.substr(0, form.media_type.find(';'));
    // Only a client that names an RDF type gets RDF, and gets it when it likes it as well as HTML.
    const double q = WeightOf(accept, type, false);
    if (q > best && q >= html) {
      best = q;
      chosen = &form;
    }
  }
  return chosen;
}

void AnswerRdf(platform::web::controller& c, const RdfForm& form, const pages::RdfGraph& graph) {
  // An empty text counts as a failed write and is answered with a 500.
  std::string text = form.write(graph);
  if (text.empty()) {
    platform::log::error("the catalog's graph could not be written as " + std::string(form.suffix));
    c.show_failure(500, "", "");
    return;
  }
  // Harvesters read it from anywhere.
  c.set_header("Access-Control-Allow-Origin", "*");
  c.set_header("Cache-Control", "public, max-age=300");
  c.write_body(std::move(text), form.media_type);
}

pages::DcatPublisher PublisherOf(const models::PortalSettings& site) {
  return {models::PortalAddress(site), site.Operator, site.Email};
}

// form is held by reference across the co_await, so it must outlive the request, as the static
// entries of kForms do.
asio::awaitable<void> DcatController::GetCatalog(const RdfForm& form) {
  auto found = co_await services().Catalog->SearchApi.SharedSearchByWord(CatalogContext(), "",
                                                                         services().SearchAnswers);
  if (found.err) {
    services().CatalogWarnings.warn(found.err.Error(), request_id());
    ShowCatalogUnavailable(*this, found.err);
    co_return;
  }
  const auto& all = found.value->Data;
  const auto publisher = PublisherOf(services().Site);
  // Rounds up: 2001 data sets make 3 pages. An empty catalog still has one page, so page never
  // drops below 1.
  const std::int64_t pages = std::max<std::int64_t>(
      1, static_cast<std::int64_t>((all.size() + kDcatPageSize - 1) / kDcatPageSize));
  // Limiting the page here also keeps the multiplication for first within the list: page 3 of 2001
  // data sets starts at index 2000 and shows one.
  const std::int64_t page = std::min(PageAsked(get_string("page")), pages);
  const std::string base = publisher.portal + "/catalog." + std::string(form.suffix);
  // The first page has a single address, without a query, in every link.
  auto at = [&](std::int64_t n) { return n == 1 ? base : base + "?page=" + std::to_string(n); };
  // These point into found's answer, which has to stay alive until the graph is built.
  std::vector<const swagger::ModelsDataModel*> shown;
  const std::size_t first = static_cast<std::size_t>(page - 1) * kDcatPageSize;
  for (std::size_t i = first; i < std::min(all.size(), first + kDcatPageSize); ++i)
    shown.push_back(&all[i]);
  const pages::DcatPage view{
      at(page),  at(1),     page > 1 ? at(page - 1) : "", page < pages ? at(page + 1) : "",
      at(pages), all.size()};
  AnswerRdf(*this, form, pages::CatalogGraph(publisher, shown, view));
}

std::vector<platform::web::declared_route<DcatController>> DcatController::Declarations() {
  std::vector<platform::web::declared_route<DcatController>> routes;
  for (const RdfForm& form : kForms) {
    static const std::array<std::string, 3> paths{"/catalog.ttl", "/catalog.jsonld",
                                                  "/catalog.rdf"};
    // The entry's position in kForms selects its path, so a new form needs its path at the same
    // index.
    const std::size_t i = static_cast<std::size_t>(&form - kForms.data());
    routes.push_back(
        {"GetCatalog", paths[i], {"GET", "HEAD"}, [&form](DcatController& c, std::string) {
           return c.GetCatalog(form);
         }});
  }
  return routes;
}

}  // namespace controllers
