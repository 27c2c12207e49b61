// Each portal the assembly builds keeps its own services: portals in one process, built from
// different settings, never see each other's configuration, catalog or caches.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/in_process_portal.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

using test_support::in_process_portal;
using test_support::scripted_catalog;

models::PortalSettings Site(const std::string& website) {
  models::PortalSettings site;
  site.Website = website;
  return site;
}

TEST(PortalServices, PortalsInOneProcessKeepTheirOwnSettingsAndCatalog) {
  scripted_catalog first_catalog, second_catalog;
  const std::string answer = R"({"data":[{"ID":"d1","name":"Same answer"}]})";
  first_catalog.answer({200, answer});
  second_catalog.answer({200, answer});
  in_process_portal first({.catalog = test_support::catalog_at(first_catalog.port()),
                           .site = Site("https://first.example")});
  in_process_portal second({.catalog = test_support::catalog_at(second_catalog.port()),
                            .site = Site("https://second.example")});

  for (const auto* portal : {&first, &second}) {
    const bool is_first = portal == &first;
    SCOPED_TRACE(is_first ? "first" : "second");
    const auto home = portal->get("/");
    EXPECT_EQ(home.status, 200u);
    EXPECT_NE(home.body.find(is_first ? "https://first.example" : "https://second.example"),
              std::string::npos);
    EXPECT_EQ(home.body.find(is_first ? "https://second.example" : "https://first.example"),
              std::string::npos);
    // The same answer from two catalogs: each portal asks its own, and keeps its own copy.
    const auto found = portal->get("/search?q=same");
    EXPECT_EQ(found.status, 200u);
    EXPECT_NE(found.body.find("Same answer"), std::string::npos);
  }
  EXPECT_EQ(first_catalog.calls().size(), 1u);
  EXPECT_EQ(second_catalog.calls().size(), 1u);
}

}  // namespace
