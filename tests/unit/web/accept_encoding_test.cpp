/*
 * Feeds a table of Accept-Encoding values to accepts_gzip and compares each yes or no with the
 * expected one. The rows run from plain lists through weights, the wildcard and identity to
 * malformed weights, and each is judged on its own with no state between them.
 */
#include "platform/web/accept_encoding.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AcceptEncoding, GzipOnlyWhenItsWeightIsAboveZeroAndNotBelowIdentity) {
  struct encoding_case {
    const char* header;
    bool gzip;
  };
  // A coding without a weight counts as 1, so "gzip" passes, while "gzip;q=0.5, identity" fails
  // because 0.5 is below 1. At equal weights gzip wins.
  const encoding_case cases[] = {
      {"", false},
      {"gzip", true},
      {"GZip", true},
      {"x-gzip", true},
      {"gzip, deflate, br", true},
      {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
      {" deflate ,  gzip ", true},
      {"deflate, br", false},
      {"identity", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;Q=0", false},
      {"gzip;q=0.001", true},
      {"gzip;q=1", true},
      {"gzip;q=1.000", true},
      {"*", true},
      {"*;q=0", false},
      {"*, gzip;q=0", false},  // named codings win over "*"
      {"gzip;q=0, *", false},
      {"gzip;q=0.5, identity", false},  // identity weighs more
      {"gzip;q=0.5, identity;q=0.5", true},
      {"identity;q=0, gzip;q=0.1", true},
      {"gzip;level=9;q=0.5", true},  // other parameters are passed over
      {",,gzip,,", true},
      // Weights HTTP does not allow: the header is not read, identity it is.
      {"gzip;q=2", false},
      {"gzip;q=1.5", false},
      {"gzip;q=0.5000", false},
      {"gzip;q=-1", false},
      {"gzip;q=", false},
      {"gzip;q=abc", false},
      {"gzip;q", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(platform::web::accepts_gzip(c.header), c.gzip);
  }
}

}  // namespace
