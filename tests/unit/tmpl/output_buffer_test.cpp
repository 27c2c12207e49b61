// A template run appends through a buffer that grows its string ahead of the appends: what
// ends in the string must be exactly what was appended, however the appends and growth fall.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/tmpl/output_buffer.hpp"

namespace {

using platform::tmpl::detail::output_buffer;

// Appends of every length up to 300 and single bytes in turn, each a different byte, onto a
// string that already holds text, so that the buffer grows many times and mid-append.
TEST(output_buffer, the_string_holds_what_was_appended_through_every_growth) {
  for (const std::string& start : {std::string(), std::string("kept"), std::string(40, 'k')}) {
    std::string out = start;
    std::string expected = start;
    {
      output_buffer buffer(out);
      for (std::size_t n = 0; n <= 300; ++n) {
        const std::string piece(n, static_cast<char>('a' + n % 26));
        buffer.append(piece.data(), piece.size());
        buffer += static_cast<char>('0' + n % 10);
        buffer += std::string_view();  // empty, with no bytes behind it
        expected += piece;
        expected += static_cast<char>('0' + n % 10);
      }
    }
    EXPECT_EQ(out, expected) << "start " << start.size();
    EXPECT_EQ(out.size(), expected.size());
  }
}

TEST(output_buffer, nothing_appended_leaves_the_string_as_it_was) {
  std::string out = "as it was";
  out.reserve(1000);
  { output_buffer buffer(out); }
  EXPECT_EQ(out, "as it was");
}

}  // namespace
