// The portal's dependency check (the catalog answers) and its sign-in counter.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// The catalog is a shared dependency: its state is in /health/dependencies, and /readyz, which
// says whether this instance should take requests, does not depend on it.
TEST(PortalDependencies, AnsweredWhileTheCatalogAnswersAndSaysWhyNotOtherwise) {
  test_support::scripted_catalog catalog;
  catalog.answer({404, R"({"error":"not found"})"});
  {
    test_support::in_process_portal portal({.catalog = test_support::catalog_at(catalog.port())});
    const auto dependencies = portal.get("/health/dependencies");
    EXPECT_EQ(dependencies.status, 200u) << dependencies.body;
    EXPECT_EQ(dependencies.body, "ok\n");
    // A second ask within a few seconds is answered from the probe made for the first.
    EXPECT_EQ(portal.get("/health/dependencies").status, 200u);
    EXPECT_EQ(catalog.calls().size(), 1u);
    EXPECT_EQ(portal.get("/readyz").body, "ready\n");
    EXPECT_EQ(catalog.calls().size(), 1u) << "/readyz asks no dependency";
  }
  test_support::in_process_portal portal(
      {.catalog = test_support::catalog_at(test_support::closed_port())});
  const auto down = portal.get("/health/dependencies");
  EXPECT_EQ(down.status, 503u);
  EXPECT_TRUE(down.body.starts_with("catalog: ")) << down.body;
  EXPECT_EQ(down.header("Cache-Control"), "no-store");
  const auto ready = portal.get("/readyz");
  EXPECT_EQ(ready.status, 200u) << "a failed shared catalog makes no instance unready";
  EXPECT_EQ(ready.header("Cache-Control"), "no-store");
  EXPECT_EQ(portal.get("/healthz").status, 200u);  // the process serves all the same
}

// A catalog that takes every connection and never answers: the probe gives up within a second,
// so the answer about it never waits on it.
TEST(PortalDependencies, AHangingCatalogIsReportedWithinASecond) {
  test_support::scripted_catalog catalog;
  catalog.script([](const test_support::catalog_call&) -> test_support::catalog_reply {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return {200, "{}"};
  });
  test_support::in_process_portal portal({.catalog = test_support::catalog_at(catalog.port())});
  const auto down = portal.get("/health/dependencies");
  EXPECT_EQ(down.status, 503u);
  EXPECT_EQ(down.body, "catalog: Get \"http://127.0.0.1:" + std::to_string(catalog.port()) +
                           "/v1/data/readiness-probe\": context deadline exceeded\n");
}

TEST(PortalMetrics, SignInsAreCountedByOutcome) {
  test_support::in_process_portal portal;
  const std::string expired = "sign_ins_total{outcome=\"expired\"}";
  const double before = metric(expired);
  EXPECT_EQ(portal.get("/oidc-callback?state=abc&code=def").status, 400u);
  EXPECT_EQ(metric(expired), before + 1);
}

}  // namespace
