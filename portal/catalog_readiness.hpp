// The readiness check of the catalog: a look-up of a record no catalog holds, made at most
// every few seconds. Any answer below 500 shows the catalog answers.
#pragma once

#include "platform/ops/readiness.hpp"

namespace portal {

platform::ops::readiness_check CatalogReadiness();

}  // namespace portal
