#include "platform/web/entity_tag.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EntityTag, IfNoneMatchNamesTheTagWeakly) {
  struct match_case {
    const char* if_none_match;
    bool names;
  };
  const match_case cases[] = {
      {"", false},
      {"\"abc\"", true},
      {"W/\"abc\"", true},
      {"\"xyz\", \"abc\"", true},
      {"\"xyz\",\"abc\"", true},
      {"\"a,b\", \"abc\"", true},  // a comma inside a tag does not split it
      {"*", true},
      {"\"abcd\"", false},
      {"\"ab\"", false},
      {"abc", false},  // not quoted
      {"\"abc", false},
      {"\"xyz\", abc", false},
      {"\"ABC\"", false},  // tags are compared byte for byte
      {"\"abc-gz\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.if_none_match);
    EXPECT_EQ(platform::web::none_match_names(c.if_none_match, "\"abc\""), c.names);
  }
  EXPECT_TRUE(platform::web::none_match_names("\"abc\"", "W/\"abc\""));
}

}  // namespace
