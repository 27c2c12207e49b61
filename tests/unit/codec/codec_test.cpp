/*
 * Pins the URL and form codec with tables of input and exact output. Escaping is checked in its
 * query and path flavours and then reversed, broken escapes are checked for the error text they
 * produce, and the form functions are checked separately and finally against each other. Query and
 * form decoding return an empty optional on failure and describe the problem through the error
 * argument, while path decoding gives just the empty optional.
 */
#include "platform/http/codec.hpp"

#include <gtest/gtest.h>

namespace {

using platform::http::form_values;
using platform::http::param_list;

// One plain text with its two escaped forms. They differ for a space, which is "+" in a query and
// "%20" in a path, and for dot segments.
struct escape_case {
  std::string plain;
  std::string query;
  std::string path;
};

class escape_table : public testing::TestWithParam<escape_case> {};

TEST_P(escape_table, escapes_and_reads_back) {
  const auto& c = GetParam();
  EXPECT_EQ(platform::http::query_escape(c.plain), c.query);
  EXPECT_EQ(platform::http::path_segment_escape(c.plain), c.path);
  std::string error;
  EXPECT_EQ(platform::http::query_unescape(c.query, error), c.plain) << error;
  EXPECT_EQ(platform::http::path_unescape(c.path), c.plain);
}

// "." and ".." are escaped in a path because URL resolution would otherwise drop them as dot
// segments; "..." has no such meaning and stays. The "Gr..." literal is split before "e", since
// "\x9Fe" would be read as one longer hex escape. The last row passes its length of 3 explicitly
// so that the leading NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    codec, escape_table,
    testing::Values(escape_case{"", "", ""}, escape_case{"AZaz09-_.~", "AZaz09-_.~", "AZaz09-_.~"},
                    escape_case{"big data", "big+data", "big%20data"},
                    escape_case{"a+b&c=d", "a%2Bb%26c%3Dd", "a%2Bb%26c%3Dd"},
                    escape_case{"a/b?c#d", "a%2Fb%3Fc%23d", "a%2Fb%3Fc%23d"},
                    escape_case{"[a1 b2]", "%5Ba1+b2%5D", "%5Ba1%20b2%5D"},
                    escape_case{"100%", "100%25", "100%25"},
                    escape_case{".", ".", "%2E"}, escape_case{"..", "..", "%2E%2E"},
                    escape_case{"...", "...", "..."}, escape_case{"a.", "a.", "a."},
                    escape_case{"Gr\xC3\xBC\xC3\x9F"
                                "e",
                                "Gr%C3%BC%C3%9Fe", "Gr%C3%BC%C3%9Fe"},
                    escape_case{std::string("\0\x7F\xFF", 3), "%00%7F%FF", "%00%7F%FF"}));

struct unescape_case {
  std::string input;
  std::optional<std::string> query;  // nullopt: bad escape
  std::string error;
  // Differs from the query result where there is a plus sign: "a+b" stays as it is in a path.
  std::optional<std::string> path;
};

class unescape_table : public testing::TestWithParam<unescape_case> {};

TEST_P(unescape_table, decodes_or_names_the_bad_escape) {
  const auto& c = GetParam();
  std::string error;
  EXPECT_EQ(platform::http::query_unescape(c.input, error), c.query);
  // Also checks that a successful decode leaves the error empty.
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(platform::http::path_unescape(c.input), c.path);
}

// The error quotes the percent sign and at most two bytes after it, so "%4g-more" is reported as
// "%4g" and "50%" as "%". Valid escapes ahead of the bad one do not save the input.
INSTANTIATE_TEST_SUITE_P(
    codec, unescape_table,
    testing::Values(
        unescape_case{"a+b", "a b", "", "a+b"}, unescape_case{"%41%4a%4A", "AJJ", "", "AJJ"},
        unescape_case{"%zz", std::nullopt, "invalid URL escape \"%zz\"", std::nullopt},
        unescape_case{"ab%4", std::nullopt, "invalid URL escape \"%4\"", std::nullopt},
        unescape_case{"50%", std::nullopt, "invalid URL escape \"%\"", std::nullopt},
        unescape_case{"%4g-more", std::nullopt, "invalid URL escape \"%4g\"", std::nullopt},
        unescape_case{"ok%20then%G1", std::nullopt, "invalid URL escape \"%G1\"", std::nullopt},
        // The quoted piece never carries raw control bytes or quotes into a log line.
        unescape_case{"%\n\"", std::nullopt, "invalid URL escape \"%\\x0a\\\"\"", std::nullopt},
        unescape_case{"%\xC3\xBC", std::nullopt, "invalid URL escape \"%\xC3\xBC\"", std::nullopt},
        unescape_case{"%a\xC3\xBC", std::nullopt, "invalid URL escape \"%a\\xc3\"", std::nullopt}));

TEST(form_encode, sorts_keys_keeps_value_order_and_writes_empty_values) {
  form_values values{
      {"word", {"big data"}}, {"b", {"2", "1", ""}}, {"A", {"x&y"}}, {"\xC3\xA9", {"e"}}};
  // Keys come out in byte order: "A" (0x41), "b", "word", then the key starting with 0xC3. The
  // values of "b" stay as 2, 1 and empty, because their order carries meaning.
  EXPECT_EQ(platform::http::form_encode(values), "A=x%26y&b=2&b=1&b=&word=big+data&%C3%A9=e");
  EXPECT_EQ(platform::http::form_encode({{"id", {"a1"}}, {"rtype", {"storage"}}}),
            "id=a1&rtype=storage");
  EXPECT_EQ(platform::http::form_encode({{"word", {""}}}), "word=");
  EXPECT_EQ(platform::http::form_encode({}), "");
}

// The decoded pairs are a list in input order, so repeated keys such as z stay apart. One bad
// escape discards the whole result, including good pairs before it.
struct form_case {
  std::string input;
  std::optional<param_list> decoded;
  std::string error;
};

class form_decode_table : public testing::TestWithParam<form_case> {};

TEST_P(form_decode_table, decodes_in_order) {
  const auto& c = GetParam();
  std::string error;
  EXPECT_EQ(platform::http::form_decode(c.input, error), c.decoded);
  EXPECT_EQ(error, c.error);
}

// In the "flag" row a name without "=" gets an empty value, the empty piece between "&&" yields no
// pair, and "k=a=b" is split at its first "=".
INSTANTIATE_TEST_SUITE_P(
    codec, form_decode_table,
    testing::Values(
        form_case{"", param_list{}, ""},
        form_case{"z=1&a=2&z=3", param_list{{"z", "1"}, {"a", "2"}, {"z", "3"}}, ""},
        form_case{"q=big+data&x=%26%3D", param_list{{"q", "big data"}, {"x", "&="}}, ""},
        form_case{"flag&empty=&&k=a=b", param_list{{"flag", ""}, {"empty", ""}, {"k", "a=b"}}, ""},
        form_case{"a%20b=c", param_list{{"a b", "c"}}, ""},
        form_case{"xml=%3Cx%3E%25", param_list{{"xml", "<x>%"}}, ""},
        form_case{"ok=1&bad=%zz", std::nullopt, "invalid URL escape \"%zz\""},
        form_case{"bad%=1", std::nullopt, "invalid URL escape \"%\""}));

TEST(form_codec, round_trips_every_byte) {
  std::string all;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string encoded = platform::http::form_encode({{all, {all, " + "}}});
  std::string error;
  auto decoded = platform::http::form_decode(encoded, error);
  ASSERT_TRUE(decoded) << error;
  // The single key with two values comes back as two pairs. The value " + " shows that a space,
  // written as "+", is not confused with a real plus, written as "%2B".
  EXPECT_EQ(*decoded, (param_list{{all, all}, {all, " + "}}));
}

}  // namespace
