// The portal's own readiness check (the catalog answers) and its sign-in counter.
#include <gtest/gtest.h>

#include "platform/ops/metrics.hpp"
#include "tests/support/in_process_portal.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

// The value of one sample line of the metrics text; 0 when there is none.
double metric(const std::string& line_start) {
  const auto text = platform::ops::metrics_text(0, 0);
  const auto at = text.find("\n" + line_start + " ");
  if (at == std::string::npos) return 0;
  return std::stod(text.substr(at + line_start.size() + 2));
}

TEST(PortalReadiness, ReadyWhileTheCatalogAnswersAndSaysWhyNotOtherwise) {
  test_support::scripted_catalog catalog;
  catalog.answer({404, R"({"error":"not found"})"});
  {
    test_support::in_process_portal portal({.catalog = test_support::catalog_at(catalog.port())});
    const auto ready = portal.get("/readyz");
    EXPECT_EQ(ready.status, 200u) << ready.body;
    EXPECT_EQ(ready.body, "ready\n");
    // A second ask within a few seconds is answered from the probe made for the first.
    EXPECT_EQ(portal.get("/readyz").status, 200u);
    EXPECT_EQ(catalog.calls().size(), 1u);
  }
  test_support::in_process_portal portal(
      {.catalog = test_support::catalog_at(test_support::closed_port())});
  const auto down = portal.get("/readyz");
  EXPECT_EQ(down.status, 503u);
  EXPECT_TRUE(down.body.starts_with("not ready:\ncatalog: ")) << down.body;
  EXPECT_EQ(down.header("Cache-Control"), "no-store");
  EXPECT_EQ(portal.get("/healthz").status, 200u);  // the process serves all the same
}

TEST(PortalMetrics, SignInsAreCountedByOutcome) {
  test_support::in_process_portal portal;
  const std::string expired = "sign_ins_total{outcome=\"expired\"}";
  const double before = metric(expired);
  EXPECT_EQ(portal.get("/oidc-callback?state=abc&code=def").status, 400u);
  EXPECT_EQ(metric(expired), before + 1);
}

}  // namespace
