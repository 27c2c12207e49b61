// Which text the store takes: UTF-8 without NUL.
#include "store/text_check.hpp"

#include <gtest/gtest.h>

namespace {

struct text_case {
  std::string text;
  bool storable;
};

const text_case texts[] = {
    {"", true},
    {"Untitled workflow", true},
    {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},  // 2, 3 and 4 bytes
    {"\xf4\x8f\xbf\xbf", true},                           // U+10FFFF, the last code point
    {std::string("a\0b", 3), false},
    {"caf\xe9", false},               // Latin-1
    {"\x80", false},                  // a continuation byte alone
    {"\xe2\x82", false},              // cut short
    {"\xc0\xaf", false},              // '/' in two bytes
    {"\xe0\x80\xaf", false},          // '/' in three bytes
    {"\xed\xa0\x80", false},          // a UTF-16 surrogate
    {"\xf4\x90\x80\x80", false},      // past U+10FFFF
    {"\xf8\x88\x80\x80\x80", false},  // five bytes
};

class text_check : public ::testing::TestWithParam<text_case> {};

TEST_P(text_check, takes_utf8_without_nul) {
  EXPECT_EQ(store::storable_text(GetParam().text), GetParam().storable);
}

INSTANTIATE_TEST_SUITE_P(all, text_check, ::testing::ValuesIn(texts));

}  // namespace
