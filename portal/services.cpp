/*
 * Takes every argument over by move and derives PendingKey from the stored Site, not from the
 * moved-from parameter, so Site must stay declared before PendingKey.
 */
#include "portal/services.hpp"

#include <utility>

#include "controllers/pending_sign_in.hpp"

namespace portal {

Services::Services(models::Config config, models::PortalSettings site,
                   std::shared_ptr<swagger::APIClient> catalog,
                   std::shared_ptr<store::work_store> store)
    : Config(std::move(config)),
      Site(std::move(site)),
      Catalog(std::move(catalog)),
      PendingKey(controllers::PendingSignInKey(Site.OidcPendingKey)),
      Store(std::move(store)) {}

}  // namespace portal
