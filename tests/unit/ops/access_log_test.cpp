// Access log lines and the file they go to.
#include "platform/ops/access_log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json/parse.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::ops::access_entry;

// Baseline record that the tests copy and then alter where they need to. It leaves request_id,
// route and version at their defaults; the first expected line shows that such a record prints
// HTTP/1.1 and ends with the duration.
access_entry entry() {
  access_entry e;
  e.client = "203.0.113.9";
  e.method = "GET";
  e.path = "/search";
  e.status = 200;
  e.bytes = 5120;
  e.referer = "http://portal.example/";
  e.user_agent = "Mozilla/5.0";
  e.at = std::chrono::system_clock::time_point(
      std::chrono::seconds(1798239336));  // 2026-12-25 22:55:36 UTC
  e.took = std::chrono::milliseconds(42);
  return e;
}

TEST(AccessLog, CombinedFormatWithTheDuration) {
  EXPECT_EQ(platform::ops::access_line(entry()),
            "203.0.113.9 - - [25/Dec/2026:22:55:36 +0000] \"GET /search HTTP/1.1\" 200 5120 "
            "\"http://portal.example/\" \"Mozilla/5.0\" 0.042");
  auto e = entry();
  // An empty referer or user agent still prints as a quoted dash, so the columns after the path
  // keep their places.
  e.referer = {};
  e.user_agent = {};
  // The version is major times ten plus minor, so 10 prints as HTTP/1.0.
  e.version = 10;
  EXPECT_EQ(platform::ops::access_line(e),
            "203.0.113.9 - - [25/Dec/2026:22:55:36 +0000] \"GET /search HTTP/1.0\" 200 5120 \"-\" "
            "\"-\" 0.042");
}

TEST(AccessLog, RequestTextsCannotBreakTheLine) {
  auto e = entry();
  // A quote, a backslash, a newline and DEL each come out as \x and two upper-case hex digits, so
  // the quote becomes \x22 and cannot close the quoted column early.
  e.user_agent = "a\"b\\c\nd\x7f";
  e.path = "/x\"y";
  const auto line = platform::ops::access_line(e);
  EXPECT_NE(line.find("\"GET /x\\x22y HTTP/1.1\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"a\\x22b\\x5Cc\\x0Ad\\x7F\""), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(AccessLog, TheRequestIdEndsTheTextLine) {
  auto e = entry();
  e.request_id = "4bf92f3577b34da6a3ce929d0e0e4736";
  EXPECT_TRUE(platform::ops::access_line(e).ends_with(" 0.042 4bf92f3577b34da6a3ce929d0e0e4736"));
}

TEST(AccessLog, JsonLinesNameEveryFieldAndStayValidForAnyRequestText) {
  auto e = entry();
  e.request_id = "4bf92f3577b34da6a3ce929d0e0e4736";
  e.route = "/search";
  // The byte 0xFF never occurs in valid UTF-8, so copying it raw would make the JSON invalid. The
  // escaping is applied to the text itself: after parsing, the value still holds the four
  // characters \xFF.
  e.user_agent = "a\"b\xff\n";
  const auto line = platform::ops::access_json(e);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // parse throws on malformed JSON and at() throws on a missing key, so either one fails the test.
  const auto o = boost::json::parse(line).as_object();
  EXPECT_EQ(o.at("time").as_string(), "2026-12-25T22:55:36.000Z");
  EXPECT_EQ(o.at("client").as_string(), "203.0.113.9");
  EXPECT_EQ(o.at("method").as_string(), "GET");
  EXPECT_EQ(o.at("path").as_string(), "/search");
  EXPECT_EQ(o.at("protocol").as_string(), "HTTP/1.1");
  EXPECT_EQ(o.at("status").as_int64(), 200);
  EXPECT_EQ(o.at("bytes").to_number<std::uint64_t>(), 5120u);
  EXPECT_EQ(o.at("referer").as_string(), "http://portal.example/");
  EXPECT_EQ(o.at("user_agent").as_string(), "a\\x22b\\xFF\\x0A");
  EXPECT_DOUBLE_EQ(o.at("duration").as_double(), 0.042);
  EXPECT_EQ(o.at("route").as_string(), "/search");
  EXPECT_EQ(o.at("request_id").as_string(), "4bf92f3577b34da6a3ce929d0e0e4736");
}

TEST(AccessLog, TheRefererLosesItsQuery) {
  // Each row pairs a referer with the quoted column expected for it. The cut is at the question
  // mark, which takes a fragment behind the query with it; a referer that is all query leaves
  // nothing and prints as a dash.
  const std::pair<const char*, const char*> rows[] = {
      {"http://portal.example/oidc-callback?code=secret&state=s",
       "\"http://portal.example/oidc-callback\""},
      {"http://portal.example/search?q=word#top", "\"http://portal.example/search\""},
      {"http://portal.example/?", "\"http://portal.example/\""},
      {"?code=secret", "\"-\""},
  };
  for (const auto& [referer, logged] : rows) {
    auto e = entry();
    e.referer = referer;
    const auto line = platform::ops::access_line(e);
    // The leading space and the user agent behind it pin the match to the whole referer column, so
    // a remainder of the query would not match.
    EXPECT_NE(line.find(std::string(" ") + logged + " \"Mozilla/5.0\""), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(platform::ops::access_json(e).find("secret"), std::string::npos);
  }
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AccessLog, ReopenFollowsARenamedFile) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  const fs::path dir =
      fs::temp_directory_path() / ("access-log-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "access.log";
  std::string error;
  {
    // The log lives in an inner scope, so it is destroyed before the files are read back.
    platform::ops::access_log log;
    ASSERT_TRUE(log.open(file.string(), error)) << error;
    auto e = entry();
    e.path = "/before";
    log.write(e);
    // A rename changes only the directory entry. The open file stays the same one, so the next
    // line lands in access.log.1.
    fs::rename(file, dir / "access.log.1");
    e.path = "/still-old";
    log.write(e);  // the open file until it is reopened
    // reopen is given no path: it uses the one from open, where nothing exists after the rename,
    // so a new file is created.
    ASSERT_TRUE(log.reopen(error)) << error;
    e.path = "/after";
    log.write(e);
  }
  const auto rotated = read_file(dir / "access.log.1");
  const auto fresh = read_file(file);
  EXPECT_NE(rotated.find("/before"), std::string::npos);
  EXPECT_NE(rotated.find("/still-old"), std::string::npos);
  EXPECT_EQ(rotated.find("/after"), std::string::npos);
  EXPECT_NE(fresh.find("/after"), std::string::npos);
  // One newline means that write ends the line itself and that only the last of the three entries
  // is in the new file.
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 1);
  fs::remove_all(dir);
}

TEST(AccessLog, AFileThatCannotBeOpenedIsAnError) {
  platform::ops::access_log log;
  std::string error;
  EXPECT_FALSE(log.open("/nonexistent-directory/access.log", error));
  EXPECT_NE(error.find("/nonexistent-directory/access.log"), std::string::npos) << error;
  // The same object is used again: a failed open does not keep a later one from succeeding.
  EXPECT_TRUE(log.open("off", error));
}

}  // namespace
