/*
 * Keeps the scripted catalog and the portal in one program-wide object, so all tests share them
 * through the two accessors.
 */
#include "tests/integration/browse/fixture.hpp"

#include "tests/support/program_wide.hpp"

namespace browse_test {

namespace {

struct Services {
  // The body runs once both members are built, the catalog first, so its port is known here.
  Services() { test_support::use_catalog_port(catalog.port()); }
  test_support::scripted_catalog catalog;
  test_support::in_process_portal portal;
};

const test_support::program_wide<Services> services;

}  // namespace

test_support::scripted_catalog& Catalog() { return services->catalog; }
test_support::in_process_portal& App() { return services->portal; }

}  // namespace browse_test
