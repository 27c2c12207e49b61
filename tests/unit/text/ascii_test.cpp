// ASCII letter case: only A-Z and a-z change.
#include "platform/text/ascii.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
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
  struct row {
    std::string in, lower, upper;
  };
  const std::vector<row> rows = {
      {"", "", ""},
      {"Content-Type", "content-type", "CONTENT-TYPE"},
      {"zuscout__Zu_Catalog", "zuscout__zu_catalog", "ZUSCOUT__ZU_CATALOG"},
      {"@[`{ 09", "@[`{ 09", "@[`{ 09"},                            // the neighbours of the letters
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},  // UTF-8 stays as it is
      {"a\0B"s, "a\0b"s, "A\0B"s},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text::to_lower(r.in), r.lower) << r.in;
    EXPECT_EQ(text::to_upper(r.in), r.upper) << r.in;
  }
}

TEST(text_ascii, compares_without_letter_case) {
  struct row {
    std::string a, b;
    bool equal;
  };
  const std::vector<row> rows = {
      {"", "", true},
      {"multipart/form-data", "Multipart/Form-Data", true},
      {"100-CONTINUE", "100-continue", true},
      {"utf-8", "UTF-8", true},
      {"https", "http", false},
      {"http", "https", false},
      {"utf-8", "utf\r8", false},   // 0x0d differs from '-' by the case bit alone
      {"@", "`", false},           // so do '@' and '`'
      {"[", "{", false},
      {"\xC3\xA9", "\xC3\x89", false},  // no folding beyond ASCII
      {"a\0b"s, "A\0B"s, true},
      {"a\0b"s, "a\0c"s, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text::iequals(r.a, r.b), r.equal) << r.a << " / " << r.b;
    EXPECT_EQ(text::iequals(r.b, r.a), r.equal) << r.b << " / " << r.a;
  }
}

TEST(text_ascii, prefixes_without_letter_case) {
  struct row {
    std::string text, prefix;
    bool starts;
  };
  const std::vector<row> rows = {
      {"multipart/form-data; boundary=x", "multipart/form-data", true},
      {"MULTIPART/FORM-DATA", "multipart/form-data", true},
      {"multipart/form", "multipart/form-data", false},
      {"text/plain", "multipart/form-data", false},
      {"anything", "", true},
      {"", "", true},
      {"", "a", false},
      {"<HTML>", "<html", true},
      {"<htm>", "<html", false},
  };
  for (const auto& r : rows) EXPECT_EQ(text::istarts_with(r.text, r.prefix), r.starts) << r.text << " / " << r.prefix;
}

}  // namespace
