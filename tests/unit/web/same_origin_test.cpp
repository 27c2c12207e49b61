/*
 * Runs from_same_origin over a table of site, origin and host values and compares each verdict
 * with the expected one; the streamed inputs name a failing row.
 */
#include "platform/web/same_origin.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SameOrigin, FetchMetadataFirstThenOrigin) {
  const struct {
    const char *site, *origin, *host;
    bool allowed;
  } cases[] = {
      {"same-origin", "", "portal:8080", true},
      {"none", "", "portal:8080", true},
      {"same-site", "http://portal:8080", "portal:8080", false},  // a sibling subdomain
      {"cross-site", "http://portal:8080", "portal:8080", false},
      {"cross-site", "", "portal:8080", false},
      {"", "http://portal:8080", "portal:8080", true},
      {"", "https://portal:8080", "portal:8080", true},
      {"", "http://evil.example", "portal:8080", false},
      {"", "http://portal:8081", "portal:8080", false},
      {"", "null", "portal:8080", false},
      {"", "http://portal:8080", "", false},
      {"", "", "portal:8080", true},  // no browser page sent it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::web::from_same_origin(c.site, c.origin, c.host), c.allowed)
        << c.site << " | " << c.origin << " | " << c.host;
  }
}

}  // namespace
