#include "platform/web/used_tokens.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::web::used_tokens;
using std::chrono::seconds;

const used_tokens::time_point t0 = std::chrono::steady_clock::now();

TEST(UsedTokens, ATokenIsTakenOnceWhileItsRecordLasts) {
  used_tokens used(10);
  EXPECT_TRUE(used.first_use("state-a", t0, seconds(600)));
  EXPECT_FALSE(used.first_use("state-a", t0 + seconds(599), seconds(600)));
  EXPECT_TRUE(used.first_use("state-b", t0 + seconds(1), seconds(600)));
  // Past its ttl the record is gone, as is any seal the token came in.
  EXPECT_TRUE(used.first_use("state-a", t0 + seconds(600), seconds(600)));
  EXPECT_FALSE(used.first_use("state-a", t0 + seconds(601), seconds(600)));
  // state-b's first record, then state-a's lapsed one, leave; state-a's second stays.
  EXPECT_FALSE(used.first_use("state-a", t0 + seconds(1199), seconds(600)));
}

TEST(UsedTokens, AtTheBoundTheOldestRecordGoes) {
  used_tokens used(3);
  for (const char* token : {"a", "b", "c", "d"})
    EXPECT_TRUE(used.first_use(token, t0, seconds(600)));
  EXPECT_TRUE(used.first_use("a", t0, seconds(600))) << "forgotten for d";
  EXPECT_FALSE(used.first_use("d", t0, seconds(600)));
  EXPECT_FALSE(used.first_use("a", t0, seconds(600)));
}

}  // namespace
