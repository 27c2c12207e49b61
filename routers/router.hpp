// The portal's route table.
#pragma once

#include "models/config.hpp"
#include "platform/web/router.hpp"

namespace routers {

// The first step of the table's registration, taken at program initialisation, before the
// portal's configuration is read: removes the comments file older builds left, with a warning
// when it cannot (the usual case: there is none).
void RemoveCommentsFile();

// Registers every route of the portal, in the table's order, with the policies it declares
// (the save's body limit comes from site).
void Init(platform::web::router& r, const models::PortalSettings& site);

}  // namespace routers
