// ASCII letter case: only A-Z and a-z change.
#include "platform/text/ascii.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::literals;
namespace text = platform::text;

// Every byte but the 52 letters comes out as it went in.
TEST(text_ascii, only_the_letters_change_case) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const bool upper = i >= 'A' && i <= 'Z';
    const bool lower = i >= 'a' && i <= 'z';
    EXPECT_EQ(text::to_lower(c), upper ? static_cast<char>(i + 32) : c) << i;
    EXPECT_EQ(text::to_upper(c), lower ? static_cast<char>(i - 32) : c) << i;
  }
}

TEST(text_ascii, copies_in_lower_and_upper_case) {
  // text, in lower case, in upper case
  const std::string rows[][3] = {
      {"", "", ""},
      {"Content-Type", "content-type", "CONTENT-TYPE"},
      {"zuscout__Zu_Catalog", "zuscout__zu_catalog", "ZUSCOUT__ZU_CATALOG"},
      {"@[`{ 09", "@[`{ 09", "@[`{ 09"},  // the neighbours of the letters
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},  // UTF-8 stays as it is
      {"a\0B"s, "a\0b"s, "A\0B"s},
  };
  for (const auto& [in, lower, upper] : rows) {
    EXPECT_EQ(text::to_lower(in), lower) << in;
    EXPECT_EQ(text::to_upper(in), upper) << in;
  }
}

TEST(text_ascii, compares_and_matches_prefixes_without_letter_case) {
  struct row {
    std::string_view a, b;
    bool equal;  // either way round
    bool a_starts_with_b;
  };
  const row rows[] = {
      {"", "", true, true},
      {"multipart/form-data", "Multipart/Form-Data", true, true},
      {"100-CONTINUE", "100-continue", true, true},
      {"https", "http", false, true},
      {"http", "https", false, false},
      {"MULTIPART/FORM-DATA; boundary=x", "multipart/form-data", false, true},
      {"text/plain", "multipart/form-data", false, false},
      {"anything", "", false, true},
      {"", "a", false, false},
      {"<htm>", "<HTML", false, false},
      {"utf-8", "utf\r8", false, false},  // 0x0d differs from '-' by the case bit alone
      {"@", "`", false, false},           // so do '@' and '`'
      {"[", "{", false, false},
      {"\xC3\xA9", "\xC3\x89", false, false},  // no folding beyond ASCII
      {"a\0b"sv, "A\0B"sv, true, true},
      {"a\0b"sv, "a\0c"sv, false, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text::iequals(r.a, r.b), r.equal) << r.a << " / " << r.b;
    EXPECT_EQ(text::iequals(r.b, r.a), r.equal) << r.b << " / " << r.a;
    EXPECT_EQ(text::istarts_with(r.a, r.b), r.a_starts_with_b) << r.a << " / " << r.b;
  }
}

}  // namespace
