// What the portal's controllers share for the life of the application: its configuration, the
// catalog client and the caches of its answers, the sign-in clients and key, the writer of the
// workflow graph and the sitemap's pages. The assembly builds it, the application keeps it,
// and the router hands it to every controller it makes (PortalController::services()).
#pragma once

#include <memory>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/recent_answers.hpp"
#include "controllers/sign_in_clients.hpp"
#include "controllers/sitemap_pages.hpp"
#include "controllers/workflow_file.hpp"
#include "models/config.hpp"
#include "platform/log/rate_limited.hpp"
#include "search/answer.hpp"

namespace portal {

struct Services {
  Services(models::Config config, models::PortalSettings site,
           std::shared_ptr<swagger::APIClient> catalog);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  const models::Config Config;
  const models::PortalSettings Site;
  const std::shared_ptr<swagger::APIClient> Catalog;
  // The catalog's search answers received lately, each decoded once (SharedSearchByWord).
  swagger::recent_answers<swagger::ModelsSearchResult> SearchAnswers;
  // The search pages' view of them: facets, orders and marks (search::SearchView).
  search::PreparedAnswers PreparedSearches;
  controllers::CurrentClients SignIn;
  const std::string PendingKey;  // seals pending sign-ins
  controllers::GraphWriter GraphWriter;
  controllers::LastSitemapPages Sitemap;
  // Catalog faults in the log: one line when a fault begins, then one per
  // Config.CatalogWarningInterval at most.
  platform::log::rate_limited_warning CatalogWarnings{Config.CatalogWarningInterval};
};

}  // namespace portal
