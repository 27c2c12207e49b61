#include "portal/assembly.hpp"

#include <utility>

#include "api-client/zu-catalog/client.hpp"
#include "controllers/api_problem.hpp"
#include "pages/page_language.hpp"
#include "pages/site_frame.hpp"
#include "pages/templating.hpp"
#include "pages/translation_functions.hpp"
#include "platform/log/log.hpp"
#include "platform/web/host_names.hpp"
#include "portal/catalog_readiness.hpp"
#include "portal/services.hpp"
#include "routers/router.hpp"

namespace portal {

namespace {

// Scripts only from the portal's own files; styles may be inline, as the editor's mxGraph writes
// style attributes; images also from data: URLs (Bootstrap's icons), the catalog, which serves
// the logos its records name without a host, and any https host, as records may name logos
// wherever their publishers keep them. Forms post to the portal, whose sign-out form then
// sends the browser on to the sign-in provider.
std::vector<std::pair<std::string, std::string>> SecurityHeaders(
    const models::Config& config, const models::PortalSettings& site) {
  const std::string policy =
      "default-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
      "form-action 'self' " +
      models::IssuerOrigin(site) + "; img-src 'self' data: https:" +
      (config.ZuCatalogUrl.empty() ? "" : " http://" + config.ZuCatalogUrl) +
      "; style-src 'self' 'unsafe-inline'";
  return {{"Content-Security-Policy", policy},
          {"X-Content-Type-Options", "nosniff"},
          {"Referrer-Policy", "same-origin"}};
}

}  // namespace

std::unique_ptr<platform::web::application> BuildPortal(
    platform::web::settings web, const models::Config& config, const models::PortalSettings& site,
    std::shared_ptr<swagger::APIClient> catalog, const std::filesystem::path& deployment,
    const std::filesystem::path& catalogs, std::shared_ptr<store::work_store> store) {
  web.view_path = deployment / "views";
  const std::filesystem::path catalog_dir = catalogs.empty() ? deployment / "locale" : catalogs;
  // Pages in a language whose catalog is missing are not offered: they would be English.
  auto languages = std::make_shared<const pages::Languages>(catalog_dir);
  if (!languages->Error().empty()) platform::log::error(languages->Error());
  web.languages.assign(languages->Tags().begin(), languages->Tags().end());
  // The editor's texts in each language come with the compiled catalogs.
  web.static_mappings = {{"/static", deployment / "static"},
                         {"/static/i18n", catalog_dir / "json"},
                         {"/swagger", deployment / "swagger"}};
  web.sessions_on = true;
  web.favicon_mapping = true;
  web.compression = true;
  web.failure_template = "error.tpl";
  web.response_headers = SecurityHeaders(config, site);
  web.operations = true;
  web.allowed_hosts.push_back(platform::web::url_host(models::PortalAddress(site)));

  auto app = std::make_unique<platform::web::application>(std::move(web));
  auto services = std::make_shared<Services>(config, site, catalog, std::move(store));
  services->Languages = languages;
  app->keep_services(std::move(services));
  routers::Init(app->routes(), site);
  app->answer_failures_under("/api/v1", controllers::ApiFailureAnswer);
  pages::RegisterFunctions(app->functions());
  pages::RegisterAssetFunction(app->functions(), [&web = *app](std::string_view url_path) {
    return web.stamped_path(url_path);
  });
  app->set_language_functions(
      [languages](platform::tmpl::function_table& functions, std::size_t language) {
        pages::RegisterLanguageFunctions(functions, languages->At(language));
      });
  app->set_page_frame(pages::SiteFrame(site));
  // Catalog connections that the catalog closed (a restart) are closed here too, traffic or not.
  app->add_thread_upkeep([client = catalog->cfg->HTTPClient] {
    return client->reap_idle_every(std::chrono::seconds(5));
  });
  app->add_dependency_check("catalog", CatalogReadiness(std::move(catalog)));
  return app;
}

store::result<std::unique_ptr<store::work_store>> OpenStore(const models::PortalSettings& site) {
  store::options o;
  o.connections = site.DatabaseConnections;
  o.per_account = {.versions_kept = site.WorkflowVersionsKept,
                   .max_workflows = site.AccountMaxWorkflows,
                   .max_versions = site.AccountMaxVersions,
                   .max_bytes = site.AccountMaxBytes};
  return store::work_store::open(site.Database, o);
}

}  // namespace portal
