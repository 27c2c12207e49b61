#include "tests/integration/browse/fixture.hpp"

#include "tests/support/program_wide.hpp"

namespace browse_test {

namespace {

struct Services {
  test_support::scripted_catalog catalog;
  test_support::in_process_portal portal{{.catalog = test_support::catalog_at(catalog.port())}};
};

const test_support::program_wide<Services> services;

}  // namespace

test_support::scripted_catalog& Catalog() { return services->catalog; }
test_support::in_process_portal& App() { return services->portal; }

}  // namespace browse_test
