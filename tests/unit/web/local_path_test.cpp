/*
 * Checks the two steps that make a redirect target fit for use: is_local_path decides whether it
 * stays on this site, and location_escape encodes it for the header. The first only answers yes or
 * no; the second changes the text.
 */
#include "platform/web/local_path.hpp"

#include <gtest/gtest.h>

namespace {

using platform::web::is_local_path;
using platform::web::location_escape;

TEST(LocalPath, TakesPathsOfThisSite) {
  for (const char* target : {"/", "/user", "/search?q=forecaster", "/search?q=a%2Fb&page=2",
                             "/details/data/7#top", "/a/b/", "/search?q=%2F%2Fevil"}) {
    EXPECT_TRUE(is_local_path(target)) << target;
  }
}

TEST(LocalPath, RefusesWhatABrowserCouldTakeForAnotherSite) {
  // Browsers take "//evil" for a host, read a backslash as a slash and drop tabs, so "/\t/evil"
  // would become "//evil". Encoded slashes are refused in the path but allowed in the query.
  for (const char* target : {"",
                             "user",
                             "//evil",
                             "//evil/x",
                             "/\\evil",
                             "\\\\evil",
                             "/a\\b",
                             "https://evil",
                             "http:/evil",
                             "javascript:alert(1)",
                             "/%2F%2Fevil",
                             "/%2f%2fevil",
                             "/%5Cevil",
                             "/a%2F..",
                             "/\t/evil",
                             "/a\nLocation: x",
                             "/a\r",
                             "/\x7f",
                             " /x",
                             "evil.example/"}) {
    EXPECT_FALSE(is_local_path(target)) << target;
  }
}

// Each byte outside ASCII is encoded by itself, so the two bytes of é give %C3%A9. A '%' stays as
// it is, or "%2F" would be encoded twice.
TEST(LocalPath, LocationEscapeLeavesOnlyVisibleAscii) {
  EXPECT_EQ(location_escape("/search?q=a b"), "/search?q=a%20b");
  EXPECT_EQ(location_escape("/search?q=caf\xc3\xa9"), "/search?q=caf%C3%A9");
  EXPECT_EQ(location_escape("/x?a=%2F&b=~"), "/x?a=%2F&b=~");
}

}  // namespace
