#include "api-client/zu-catalog/parameters.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace swagger {
namespace {

using texts = std::vector<std::string>;

TEST(ParameterToString, JoinsListsByCollectionFormat) {
  const struct {
    texts list;
    const char* format;
    const char* expect;
  } cases[] = {
      {{"a", "b"}, "csv", "a,b"},
      {{"a", "b"}, "ssv", "a b"},
      {{"a", "b"}, "tsv", "a\tb"},
      {{"a", "b"}, "pipes", "a|b"},
      {{"a", "b"}, "", "ab"},
      {{"a", "b"}, "CSV", "ab"},  // compared exactly
      {{"a", "b"}, "multi", "ab"},
      {{"a b", "c"}, "csv", "a,b,c"},  // spaces inside elements too
      {{"[x]", "y]"}, "csv", "x],y"},  // only the outer brackets go
      {{}, "csv", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parameterToString(c.list, c.format), c.expect) << c.format;
}

TEST(ParameterToString, ScalarsInTheirDefaultTextForm) {
  EXPECT_EQ(parameterToString("big data", "csv"), "big data");
  EXPECT_EQ(parameterToString(std::string("[a]"), ""), "[a]");
  EXPECT_EQ(parameterToString(42, ""), "42");
  EXPECT_EQ(parameterToString(std::int64_t{-3000000000}, "csv"), "-3000000000");
  EXPECT_EQ(parameterToString(true, ""), "true");
  EXPECT_EQ(parameterToString(false, "pipes"), "false");
}

TEST(ListText, IsTheBracketedSpaceJoinedForm) {
  EXPECT_EQ(listText({"a1", "b2"}), "[a1 b2]");
  EXPECT_EQ(listText({"a1"}), "[a1]");
  EXPECT_EQ(listText({}), "[]");
}

TEST(SelectHeaderAccept, PrefersJson) {
  const struct {
    texts accepts;
    const char* expect;
  } cases[] = {
      {{}, ""},
      {{"Application/JSON", "text/xml"}, "application/json"},
      {{"text/xml", "application/json"}, "application/json"},
      {{"text/xml", "text/plain"}, "text/xml,text/plain"},
      {{"application/json; charset=utf-8"}, "application/json; charset=utf-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(selectHeaderAccept(c.accepts), c.expect);
}

TEST(Contains, ComparesWithoutLetterCase) {
  EXPECT_TRUE(contains({"a", "Application/JSON"}, "application/json"));
  EXPECT_TRUE(contains({"application/json"}, "APPLICATION/JSON"));
  EXPECT_FALSE(contains({"application/jsonx"}, "application/json"));
  EXPECT_FALSE(contains({}, ""));
  EXPECT_TRUE(contains({""}, ""));
}

}  // namespace
}  // namespace swagger
