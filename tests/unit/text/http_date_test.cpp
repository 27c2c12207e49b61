/*
 * Checks that HTTP dates convert to and from seconds since 1970. One moment, 784111777, serves for
 * formatting and for the three spellings a parser accepts.
 */
#include "platform/text/http_date.hpp"

#include <gtest/gtest.h>

namespace {

using namespace platform::text;

TEST(HttpDate, FormatsImfFixdate) {
  EXPECT_EQ(format_http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(format_http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST(HttpDate, ParsesTheThreeForms) {
  // The two-digit year 94 is read as 1994, and the last form pads a one-digit day with a space.
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"}) {
    auto t = parse_http_date(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(*t, 784111777) << text;
  }
  EXPECT_EQ(parse_http_date(format_http_date(1766400000)), 1766400000);
}

TEST(HttpDate, RejectsOthers) {
  // Trailing text, a missing zone and numbers out of range are refused, not repaired.
  for (const char* text :
       {"", "yesterday", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 GMT x",
        "Sun, 36 Nov 1994 08:49:37 GMT", "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT", "1994-11-06T08:49:37Z"}) {
    EXPECT_FALSE(parse_http_date(text)) << text;
  }
}

}  // namespace
