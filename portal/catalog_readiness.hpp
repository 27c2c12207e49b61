// The readiness check of the catalog: a look-up of a record no catalog holds, made at most
// every few seconds. Any answer below 500 shows the catalog answers.
#pragma once

#include <memory>

#include "api-client/zu-catalog/client.hpp"
#include "platform/ops/readiness.hpp"

namespace portal {

platform::ops::readiness_check CatalogReadiness(std::shared_ptr<swagger::APIClient> catalog);

}  // namespace portal
