#include "portal/services.hpp"

#include <utility>

#include "controllers/pending_sign_in.hpp"

namespace portal {

Services::Services(models::Config config, models::PortalSettings site,
                   std::shared_ptr<swagger::APIClient> catalog)
    : Config(std::move(config)),
      Site(std::move(site)),
      Catalog(std::move(catalog)),
      PendingKey(controllers::PendingSignInKey(Site.OidcPendingKey)) {}

}  // namespace portal
