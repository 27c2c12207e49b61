// The escapers scan long texts in runs (many bytes at a time) and short ones byte by byte: all
// ways must agree on every byte, wherever it sits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/text/percent_encoding.hpp"
#include "platform/tmpl/escape.hpp"
#include "platform/tmpl/output_buffer.hpp"

namespace {

namespace detail = platform::tmpl::detail;

using escaper = std::function<void(std::string&, std::string_view)>;

std::string escaped(const escaper& e, std::string_view s) {
  std::string out = "prefix:";  // the escapers append
  e(out, s);
  return out.substr(7);
}

struct named_escaper {
  const char* name;
  escaper fn;
};

const named_escaper escapers[] = {
    {"html", detail::append_html_escaped<std::string>},
    {"url_attr", detail::append_url_attr<std::string>},
    {"query",
     [](std::string& out, std::string_view s) { platform::text::append_percent_encoded(out, s, false); }},
    {"form",
     [](std::string& out, std::string_view s) { platform::text::append_percent_encoded(out, s, true); }},
};

// 'x' stays in every escaper and is no hex digit, so a '%' next to it starts no %XX escape.
TEST(escapers, every_byte_escapes_alike_at_every_position_of_a_long_text) {
  const std::size_t length = 48;
  for (const named_escaper& e : escapers) {
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::string alone = escaped(e.fn, one);
      for (std::size_t at = 0; at < length; ++at) {
        const std::string before(at, 'x'), after(length - at - 1, 'x');
        EXPECT_EQ(escaped(e.fn, before + one + after), before + alone + after)
            << e.name << " byte " << b << " at " << at;
      }
    }
  }
}

TEST(escapers, a_percent_escape_stays_in_a_url_wherever_it_sits) {
  for (std::size_t at = 0; at + 3 <= 40; ++at) {
    const std::string before(at, 'x'), after(40 - at - 3, 'x');
    EXPECT_EQ(escaped(detail::append_url_attr<std::string>, before + "%4a" + after),
              before + "%4a" + after)
        << at;
    EXPECT_EQ(escaped(detail::append_url_attr<std::string>, before + "%4g" + after),
              before + "%254g" + after)
        << at;
  }
}

// Each way of scanning (a byte at a time, and each set of vector instructions the processor has)
// finds the same first byte, for every byte at every position of texts short and long.
TEST(escapers, every_way_of_scanning_finds_the_same_bytes) {
  const auto ways = detail::scan_ways();
  ASSERT_EQ(ways.front(), detail::scan_way::bytes);
  for (const bool url : {false, true}) {
    for (const std::size_t length : {1u, 15u, 16u, 17u, 33u, 40u}) {
      for (int b = 0; b < 256; ++b) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string text(length, 'x');
          text[at] = static_cast<char>(b);
          const std::size_t expected = detail::first_special(text, url, detail::scan_way::bytes);
          EXPECT_TRUE(expected == at || expected == length) << b;
          for (const auto way : ways)
            EXPECT_EQ(detail::first_special(text, url, way), expected)
                << (url ? "url" : "html") << " way " << static_cast<int>(way) << " byte " << b
                << " at " << at << " of " << length;
        }
      }
    }
  }
}

// A template run escapes into its output_buffer: the same bytes as into a string, also when the
// buffer grows in the middle of an escaped text.
TEST(escapers, write_the_same_through_a_template_runs_buffer) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  for (const std::size_t length : {0u, 5u, 16u, 100u, 256u}) {
    const std::string_view text = std::string_view(every_byte).substr(0, length);
    std::string html = "p:", url = "p:";
    {
      detail::output_buffer html_buffer(html), url_buffer(url);
      detail::append_html_escaped(html_buffer, text);
      detail::append_url_attr(url_buffer, text);
    }
    EXPECT_EQ(html, "p:" + escaped(detail::append_html_escaped<std::string>, text)) << length;
    EXPECT_EQ(url, "p:" + escaped(detail::append_url_attr<std::string>, text)) << length;
  }
}

}  // namespace
