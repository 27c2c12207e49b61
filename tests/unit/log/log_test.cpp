#include "platform/log/log.hpp"
#include "platform/log/rate_limited.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <string>
#include <vector>

namespace {

namespace log = platform::log;

// The lines written while it lives; the logger's settings are the defaults again after it.
class captured {
 public:
  captured() {
    log::set_capture([this](log::stream, std::string_view line) { lines.emplace_back(line); });
  }
  ~captured() {
    log::set_capture({});
    log::configure(log::level::informational, log::line_format::text);
  }
  std::vector<std::string> lines;
};

TEST(log, drops_the_lines_below_the_configured_level) {
  struct Case {
    log::level least;
    std::vector<std::string> written;  // of one debug, info, warning and error line
  };
  const std::vector<Case> cases = {
      {log::level::debug, {"[D] d", "[I] i", "[W] w", "[E] e"}},
      {log::level::informational, {"[I] i", "[W] w", "[E] e"}},
      {log::level::warning, {"[W] w", "[E] e"}},
      {log::level::error, {"[E] e"}},
  };
  for (const auto& c : cases) {
    captured out;
    log::configure(c.least, log::line_format::text);
    log::debug("d");
    log::info("i");
    log::warning("w");
    log::error("e");
    std::vector<std::string> marks;
    for (const auto& line : out.lines) marks.push_back(line.substr(line.find(" [") + 1));
    EXPECT_EQ(marks, c.written) << log::name(c.least);
  }
}

TEST(log, json_lines_carry_a_utc_time_the_level_the_request_and_the_message) {
  captured out;
  log::configure(log::level::informational, log::line_format::json);
  log::write_for_request(log::level::warning, "4bf92f3577b34da6a3ce929d0e0e4736",
                         "catalog \"down\"\n");
  log::info("plain");
  ASSERT_EQ(out.lines.size(), 2u);
  const auto first = boost::json::parse(out.lines[0]).as_object();
  EXPECT_EQ(first.at("level").as_string(), "warning");
  EXPECT_EQ(first.at("request_id").as_string(), "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(first.at("message").as_string(), "catalog \"down\"\n");
  const std::string time(first.at("time").as_string());
  ASSERT_EQ(time.size(), 24u) << time;
  EXPECT_EQ(time[10], 'T');
  EXPECT_EQ(time.back(), 'Z');
  const auto second = boost::json::parse(out.lines[1]).as_object();
  EXPECT_EQ(second.at("level").as_string(), "info");
  EXPECT_FALSE(second.contains("request_id"));
}

TEST(log, json_lines_parse_whatever_bytes_a_message_holds) {
  captured out;
  log::configure(log::level::informational, log::line_format::json);
  log::error("GET /caf\xc3\xa9/\xff\xc3: \xed\xa0\x80 \xf0\x9f\x8c\x8a");
  ASSERT_EQ(out.lines.size(), 1u);
  const auto line = boost::json::parse(out.lines[0]).as_object();  // throws on invalid UTF-8
  EXPECT_EQ(line.at("message").as_string(),
            "GET /caf\xc3\xa9/\\xFF\\xC3: \\xED\\xA0\\x80 \xf0\x9f\x8c\x8a");
}

TEST(log, text_lines_name_the_request_after_the_message) {
  captured out;
  log::write_for_request(log::level::error, "abc", "failed");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_TRUE(out.lines[0].ends_with(" [E] failed (request abc)")) << out.lines[0];
}

TEST(log, a_recurring_warning_goes_out_once_per_interval_with_the_count_held_back) {
  captured out;
  log::rate_limited_warning warnings(std::chrono::hours(1));
  for (int i = 0; i < 5; ++i) warnings.warn("catalog down", "id" + std::to_string(i));
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_TRUE(out.lines[0].ends_with("[W] catalog down (request id0)")) << out.lines[0];
  warnings.reset();
  warnings.warn("catalog down again");
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_TRUE(out.lines[1].ends_with("[W] catalog down again")) << out.lines[1];
}

}  // namespace
