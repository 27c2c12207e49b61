/*
 * Checks how a request's trace is carried on from a received header or begun anew. continue_trace
 * turns the header text into a trace id, a span id and flags, and traceparent() joins them again
 * behind the version 00. A well-formed header passes on its trace id, while a malformed one
 * contributes nothing, not even its flags. Generated ids differ from call to call, so the tests
 * check their form and that they differ, not their values.
 */
#include "platform/ops/trace_context.hpp"

#include <gtest/gtest.h>

namespace {

using platform::ops::continue_trace;

constexpr const char* kTrace = "4bf92f3577b34da6a3ce929d0e0e4736";

bool hex_of_length(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(trace_context, continues_a_received_trace_with_a_span_of_its_own) {
  const auto t = continue_trace("00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01");
  EXPECT_EQ(t.trace_id, kTrace);
  EXPECT_TRUE(hex_of_length(t.span_id, 16));
  // The received span is the caller's; reusing it would merge two spans into one.
  EXPECT_NE(t.span_id, "00f067aa0ba902b7");
  EXPECT_EQ(t.traceparent(), "00-" + std::string(kTrace) + "-" + t.span_id + "-01");
  // A later version may carry more after the flags; its first four fields are read as 00's.
  EXPECT_EQ(
      continue_trace("01-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-00-extra").trace_id,
      kTrace);
}

TEST(trace_context, begins_a_trace_for_a_missing_or_malformed_header) {
  for (const char* bad : {
           "",
           "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7",          // no flags
           "00-4BF92F3577B34DA6A3CE929D0E0E4736-00f067aa0ba902b7-01",       // upper case
           "00-00000000000000000000000000000000-00f067aa0ba902b7-01",       // zero trace
           "00-4bf92f3577b34da6a3ce929d0e0e4736-0000000000000000-01",       // zero parent
           "ff-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01",       // forbidden version
           "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01-more",  // 00 has nothing after
           "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-0g",
       }) {
    const auto t = continue_trace(bad);
    EXPECT_TRUE(hex_of_length(t.trace_id, 32)) << bad;
    EXPECT_NE(t.trace_id, kTrace) << bad;
    EXPECT_TRUE(hex_of_length(t.span_id, 16)) << bad;
    EXPECT_EQ(t.flags, "00") << bad;
  }
  // Two requests without a header must not end up in one trace.
  EXPECT_NE(continue_trace("").trace_id, continue_trace("").trace_id);
}

}  // namespace
