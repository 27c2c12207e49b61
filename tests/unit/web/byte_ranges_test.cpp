/*
 * Checks how a Range header, together with an If-Range value, leads to the whole file, one part of
 * it or a refusal. A table of headers runs through choose_range against a file of 100 bytes with a
 * strong tag and a date. The checks after the table cover an empty file, a weak tag and the header
 * texts that go with a part or a refusal.
 */
#include "platform/web/byte_ranges.hpp"

#include <gtest/gtest.h>

namespace {

using namespace platform::web;

TEST(ByteRanges, OneRangeIsAPartAndAnythingElseTheWhole) {
  constexpr std::string_view etag = "\"abc\"", date = "Sun, 06 Nov 1994 08:49:37 GMT";
  struct Case {
    std::string_view range, if_range;
    range_outcome outcome;
    std::uint64_t first, last;
  };
  // Both ends count, so the last byte is 99: "bytes=-5" gives 95 to 99, and "bytes=90-200" is cut
  // to 99. A start at 100 or later cannot be satisfied, while a malformed, reversed, multiple or
  // overflowing range is ignored and gives the whole file. An If-Range value that does not match
  // is decided first, so "bytes=500-" with another tag also gives the whole file.
  const Case cases[] = {
      {"bytes=0-9", "", range_outcome::partial, 0, 9},
      {"bytes=10-", "", range_outcome::partial, 10, 99},
      {"bytes=90-200", "", range_outcome::partial, 90, 99},
      {"bytes=-5", "", range_outcome::partial, 95, 99},
      {"bytes=-500", "", range_outcome::partial, 0, 99},
      {" bytes= 3 - 4 ", "", range_outcome::partial, 3, 4},
      {"bytes=100-", "", range_outcome::unsatisfiable, 0, 0},
      {"bytes=500-600", "", range_outcome::unsatisfiable, 0, 0},
      {"bytes=-0", "", range_outcome::unsatisfiable, 0, 0},
      {"bytes=0-1,5-6", "", range_outcome::whole, 0, 0},
      {"bytes=5-4", "", range_outcome::whole, 0, 0},
      {"bytes=x-4", "", range_outcome::whole, 0, 0},
      {"bytes=-", "", range_outcome::whole, 0, 0},
      {"items=0-4", "", range_outcome::whole, 0, 0},
      {"bytes=0-99999999999999999999999", "", range_outcome::whole, 0, 0},
      {"", "", range_outcome::whole, 0, 0},
      {"bytes=0-9", "\"abc\"", range_outcome::partial, 0, 9},
      {"bytes=0-9", "\"other\"", range_outcome::whole, 0, 0},
      {"bytes=0-9", "W/\"abc\"", range_outcome::whole, 0, 0},
      {"bytes=0-9", date, range_outcome::partial, 0, 9},
      {"bytes=0-9", "Mon, 07 Nov 1994 08:49:37 GMT", range_outcome::whole, 0, 0},
      {"bytes=500-", "\"other\"", range_outcome::whole, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " / " + std::string(c.if_range));
    const auto choice = choose_range(c.range, c.if_range, 100, etag, date);
    EXPECT_EQ(choice.outcome, c.outcome);
    // The zeros in the other rows are only fillers, so the ends are compared for a part alone.
    if (c.outcome == range_outcome::partial) {
      EXPECT_EQ(choice.range.first, c.first);
      EXPECT_EQ(choice.range.last, c.last);
    }
  }
  // Nothing of an empty file can be asked for, and a weak tag of our own never matches.
  EXPECT_EQ(choose_range("bytes=0-", "", 0, etag, date).outcome, range_outcome::unsatisfiable);
  EXPECT_EQ(choose_range("bytes=-1", "", 0, etag, date).outcome, range_outcome::unsatisfiable);
  EXPECT_EQ(choose_range("bytes=0-1", "W/\"abc\"", 100, "W/\"abc\"", date).outcome,
            range_outcome::whole);
  EXPECT_EQ(content_range({3, 4}, 100), "bytes 3-4/100");
  EXPECT_EQ(unsatisfied_range(100), "bytes */100");
}

}  // namespace
