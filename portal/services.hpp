// What the portal's controllers share for the life of the application: its configuration, the
// catalog client and the caches of its answers, the sign-in clients and key, the writer of the
// workflow graph, the sitemap's pages and the store of users' own work. The assembly builds it, the
// application keeps it, and the router hands it to every controller it makes
// (PortalController::services()).
#pragma once

#include <memory>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/recent_answers.hpp"
#include "controllers/sign_in_clients.hpp"
#include "controllers/sitemap_pages.hpp"
#include "controllers/workflow_file.hpp"
#include "models/config.hpp"
#include "pages/page_language.hpp"
#include "platform/log/rate_limited.hpp"
#include "search/answer.hpp"
#include "store/work_store.hpp"

namespace portal {

struct Services {
  Services(models::Config config, models::PortalSettings site,
           std::shared_ptr<swagger::APIClient> catalog,
           std::shared_ptr<store::work_store> store = nullptr);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  const models::Config Config;
  const models::PortalSettings Site;
  const std::shared_ptr<swagger::APIClient> Catalog;
  // The pages' languages, which texts written at once are translated into; null: English
  // only (PageLanguageOf).
  std::shared_ptr<const pages::Languages> Languages;
  // The catalog's search answers received lately, each decoded once (SharedSearchByWord).
  swagger::recent_answers<swagger::ModelsSearchResult> SearchAnswers;
  // The search pages' view of them: facets, orders and marks (search::SearchView).
  search::PreparedAnswers PreparedSearches;
  controllers::CurrentClients SignIn;
  const std::string PendingKey;  // seals pending sign-ins
  controllers::GraphWriter GraphWriter;
  controllers::LastSitemapPages Sitemap;
  // Users' workspaces and workflows; null: every page that needs it answers 503. Released
  // after the server's threads, as the services are.
  const std::shared_ptr<store::work_store> Store;
  // One warning a minute while the database does not answer.
  platform::log::rate_limited_warning StoreWarning{std::chrono::minutes(1)};
  // Catalog faults in the log: one line when a fault begins, then one per
  // Config.CatalogWarningInterval at most.
  platform::log::rate_limited_warning CatalogWarnings{Config.CatalogWarningInterval};
};

}  // namespace portal
