// The server's metrics: bounded labels, counts from many threads, the gauges as given.
#include "platform/ops/metrics.hpp"

#include <gtest/gtest.h>
#include <prometheus/counter.h>
#include <prometheus/histogram.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The value of the sample line that starts with `sample`; -1 when there is none.
double value_of(const std::string& text, const std::string& sample) {
  // The newline in front ties the match to the start of a line, so a name inside a "# TYPE" or "#
  // HELP" line is not taken for a sample. The space behind it ends the name: "http_sessions" does
  // not match a longer name that begins the same way.
  const auto at = text.find("\n" + sample + " ");
  // The 2 skips the newline and the space around the sample. std::stod stops at the end of the
  // number, so the lines that follow do no harm. No count or gauge expected here is -1, so a
  // missing sample fails its comparison.
  return at == std::string::npos ? -1 : std::stod(text.substr(at + sample.size() + 2));
}

// Counts stay in the process between calls, so the exact numbers hold only while no other test
// counts requests for the route "/m".
TEST(Metrics, UnknownMethodsShareOneLabel) {
  // The lower-case "get" is among the unknown ones: methods are matched with their case. The three
  // calls add up to 3 under method="other".
  for (const char* method : {"PROPFIND", "TRACE", "get"})
    platform::ops::count_request("/m", method, 405, 1ms);
  // PATCH is a known method and keeps its own label, although route and status equal those above.
  platform::ops::count_request("/m", "PATCH", 405, 1ms);
  const auto text = platform::ops::metrics_text(0, 0);
  EXPECT_EQ(value_of(text, R"(http_requests_total{method="other",route="/m",status="405"})"), 3);
  EXPECT_EQ(value_of(text, R"(http_requests_total{method="PATCH",route="/m",status="405"})"), 1);
  // The name a client sent must not show up anywhere in the text, or made-up methods could add
  // series without end.
  EXPECT_EQ(text.find("PROPFIND"), std::string::npos);
}

TEST(Metrics, CountsFromManyThreadsAddUp) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      // Odd i counts as 200 and even i as 404: 500 of each per thread, so 4 threads make 2000 of
      // each.
      for (int i = 0; i < 1000; ++i)
        platform::ops::count_request("/threads", "GET", i % 2 ? 200 : 404, 20ms);
    });
  // The text is read only after each thread has ended, so no count is still under way.
  for (auto& t : threads) t.join();
  const auto text = platform::ops::metrics_text(0, 0);
  EXPECT_EQ(value_of(text, R"(http_requests_total{method="GET",route="/threads",status="200"})"),
            2000);
  EXPECT_EQ(value_of(text, R"(http_requests_total{method="GET",route="/threads",status="404"})"),
            2000);
  // The durations are labelled by route and not by status, so both halves meet here: 2000 + 2000 =
  // 4000.
  EXPECT_EQ(value_of(text, R"(http_request_duration_seconds_count{route="/threads"})"), 4000);
  // 20 ms lies in the bucket up to 25 ms, not in the one up to 10 ms.
  EXPECT_EQ(value_of(text, R"(http_request_duration_seconds_bucket{route="/threads",le="0.01"})"),
            0);
  EXPECT_EQ(value_of(text, R"(http_request_duration_seconds_bucket{route="/threads",le="0.025"})"),
            4000);
}

TEST(Metrics, TimedCountsOfOtherFamiliesWithTheSameLabelsStayApart) {
  // metrics_text writes out this same registry, so families registered here appear in its text.
  auto& registry = platform::ops::registry();
  auto& a_calls = prometheus::BuildCounter().Name("test_a_total").Help("a").Register(registry);
  auto& a_time = prometheus::BuildHistogram().Name("test_a_seconds").Help("a").Register(registry);
  auto& b_calls = prometheus::BuildCounter().Name("test_b_total").Help("b").Register(registry);
  auto& b_time = prometheus::BuildHistogram().Name("test_b_seconds").Help("b").Register(registry);
  // Both families get equal label sets on purpose: a lookup by labels alone would mix them up and
  // give 4 instead of 3 and 1.
  for (int i = 0; i < 3; ++i)
    platform::ops::count_timed(a_calls, a_time, {{"op", "x"}, {"outcome", "ok"}}, 1, 1ms);
  platform::ops::count_timed(b_calls, b_time, {{"op", "x"}, {"outcome", "ok"}}, 1, 1ms);
  platform::ops::count_timed(b_calls, b_time, {{"op", "x"}, {"outcome", "bad"}}, 1, 1ms);
  const auto text = platform::ops::metrics_text(0, 0);
  EXPECT_EQ(value_of(text, R"(test_a_total{op="x",outcome="ok"})"), 3);
  EXPECT_EQ(value_of(text, R"(test_b_total{op="x",outcome="ok"})"), 1);
  EXPECT_EQ(value_of(text, R"(test_b_total{op="x",outcome="bad"})"), 1);
  // The durations carry the first label only.
  EXPECT_EQ(value_of(text, R"(test_a_seconds_count{op="x"})"), 3);
  // The "ok" and the "bad" call share op="x", and the outcome is left out, so 1 + 1 = 2.
  EXPECT_EQ(value_of(text, R"(test_b_seconds_count{op="x"})"), 2);
}

TEST(Metrics, GaugesShowTheValuesGiven) {
  // Two different numbers, so that swapped arguments would be noticed.
  const auto text = platform::ops::metrics_text(7, 3);
  EXPECT_EQ(value_of(text, "http_sessions"), 7);
  EXPECT_EQ(value_of(text, "http_open_connections"), 3);
  EXPECT_NE(text.find("# TYPE http_sessions gauge"), std::string::npos);
}

}  // namespace
