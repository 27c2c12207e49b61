/*
 * Serves the sitemap files and robots.txt. GetIndex and GetPart both go through Answer, which
 * takes the page addresses shared in the portal's services, or asks the catalog for its records
 * when those are missing or too old, and has SitemapFile cut the requested file out of them. Only
 * the addresses are kept between requests; the XML is written anew for each answer.
 */
#include "controllers/sitemap.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/sitemap_xml.hpp"
#include "models/config.hpp"
#include "models/resource_kinds.hpp"
#include "pages/page_language.hpp"
#include "platform/i18n/catalogs.hpp"
#include "portal/record_values.hpp"

namespace controllers {

namespace {

// The address of every record page of a search answer, in the kinds' order.
std::vector<std::string> RecordPages(const swagger::ModelsSearchResult& result,
                                     const std::string& base) {
  const platform::tmpl::value all = portal::RecordValue(result);
  std::vector<std::string> pages;
  for (const auto& kind : models::ResourceKinds()) {
    platform::tmpl::value records;
    // A kind that the answer does not hold as a list adds no pages, and the other kinds still get
    // theirs.
    if (!all.if_record()->field(kind.searchField, records) || !records.if_list()) continue;
    for (const auto& record : *records.if_list()) {
      platform::tmpl::value id;
      // Without an ID there is no details address to list, so the record is left out.
      if (!kind.readText(record, models::ResourceText::ID, id) || id.if_string()->empty()) continue;
      pages.push_back(base + models::DetailsPath(kind.word, *id.if_string()));
    }
  }
  return pages;
}

}  // namespace

asio::awaitable<void> SitemapController::Answer(std::string part) {
  const std::string base = models::PortalAddress(services().Site);
  auto pages = services().Sitemap.load();
  // The steady clock keeps a change of the system time from altering the age. A set made at minute
  // 0 is served until just before minute 5, when the next request asks the catalog. Requests that
  // find it too old at the same moment may each ask, and the last to store wins.
  if (!pages || std::chrono::steady_clock::now() - pages->made >= kSitemapLifetime) {
    auto found =
        co_await services().Catalog->SearchApi.SearchControllerSearchByWord(CatalogContext(), "");
    // A failure stores nothing, so the next request tries the catalog again.
    if (found.err) {
      services().CatalogWarnings.warn(found.err.Error(), request_id());
      ShowCatalogUnavailable(*this, found.err);
      co_return;
    }
    // The age counts from here, after the catalog has answered, not from the arrival of the
    // request.
    auto made = std::make_shared<const SitemapPages>(
        SitemapPages{RecordPages(found.value, base), std::chrono::steady_clock::now()});
    services().Sitemap.store(made);
    pages = std::move(made);
  }
  auto file =
      controllers::SitemapFile(pages->pages, part, base, kSitemapLimit, pages::OfferedLanguages());
  if (!file) {
    show_failure(404, "", platform::i18n::N_("There is no such part of the sitemap."));
    co_return;
  }
  write_body(std::move(*file), "application/xml; charset=utf-8");
}

// Coroutines of their own, so that the part lives in a frame until the answer is made.
asio::awaitable<void> SitemapController::GetIndex() { co_await Answer(""); }

asio::awaitable<void> SitemapController::GetPart(std::string part) {
  co_await Answer(std::move(part));
}

asio::awaitable<void> SitemapController::GetRobots() {
  // Disallow lines first: some crawlers take the first line that matches, not the longest.
  const std::string portal = models::PortalAddress(services().Site);
  write_body(
      "User-agent: *\n"
      "Disallow: /oidc\n"
      "Disallow: /oidc-callback\n"
      "Disallow: /workflow/save\n"
      "Disallow: /api/\n"
      "Allow: /\n"
      "\n"
      "# The catalog in DCAT-AP: " +
      portal +
      "/catalog.ttl (also .jsonld and .rdf)\n"
      "Sitemap: " +
      portal + "/sitemap.xml\n");
  // Nothing is awaited above; this statement is what makes the function a coroutine, as its return
  // type requires.
  co_return;
}

std::vector<platform::web::declared_route<SitemapController>> SitemapController::Declarations() {
  return {
      {"GetRobots", "/robots.txt", {"GET", "HEAD"}, &SitemapController::GetRobots},
      {"GetIndex", "/sitemap.xml", {"GET", "HEAD"}, &SitemapController::GetIndex},
      {"GetPart", "/sitemaps/:id", {"GET", "HEAD"}, &SitemapController::GetPart},
  };
}

}  // namespace controllers
