// The portal's route table.
#pragma once

#include "models/config.hpp"
#include "platform/web/router.hpp"

namespace routers {

// Registers every route of the portal, in the table's order, with the policies it declares
// (the save's body limit comes from site). The portal's services are provided to r first
// (router::provide): its controllers are made with them.
void Init(platform::web::router& r, const models::PortalSettings& site);

}  // namespace routers
