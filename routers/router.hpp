// The portal's route table.
#pragma once

#include "platform/web/router.hpp"

namespace routers {

// Registers every route of the portal, in the table's order.
void Init(platform::web::router& r);

}  // namespace routers
