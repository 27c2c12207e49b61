// What an operator reads about one request: its id, taken from the W3C traceparent it came
// with (or made), in the JSON access log and the log, and sent on to the catalog; and a catalog
// that hangs, which costs a page its deadline and no more.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/http_exchange.hpp"
#include "tests/support/in_process_portal.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

constexpr const char* kTraceId = "4bf92f3577b34da6a3ce929d0e0e4736";
constexpr const char* kEmptyResult = R"({"computing":[],"data":[],"datacenter":[],"storage":[]})";

// A portal that writes JSON lines, its access log into a file of its own.
class JsonLogs : public ::testing::Test {
 protected:
  test_support::temporary_working_directory dir{"zuscout-json-logs-"};
  test_support::scripted_catalog catalog;

  test_support::portal_setup JsonSetup() {
    test_support::portal_setup setup;
    setup.web.log_format = "json";
    setup.web.access_log = (dir.path() / "access.log").string();
    setup.catalog = test_support::catalog_at(catalog.port());
    return setup;
  }

  // Every line of the access log, each parsed as one JSON object.
  std::vector<json::object> AccessLines() {
    std::ifstream in(dir.path() / "access.log");
    std::vector<json::object> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line).as_object());
    return lines;
  }

  static platform::http::client_response Get(const test_support::in_process_portal& portal,
                                             std::string_view target, std::string traceparent) {
    platform::http::client_request request;
    request.url = portal.url(target);
    if (!traceparent.empty()) request.headers = {{"traceparent", std::move(traceparent)}};
    return test_support::exchange(request);
  }
};

TEST_F(JsonLogs, ATraceparentSentInIsInTheAccessLogAndOnTheCatalogCall) {
  catalog.answer({200, kEmptyResult});
  test_support::in_process_portal portal(JsonSetup());
  const auto page =
      Get(portal, "/search?q=tree", std::string("00-") + kTraceId + "-00f067aa0ba902b7-01");
  ASSERT_EQ(page.status, 200u);

  ASSERT_EQ(catalog.calls().size(), 1u);
  const std::string sent = catalog.calls()[0].header("traceparent");
  EXPECT_TRUE(sent.starts_with(std::string("00-") + kTraceId + "-")) << sent;
  EXPECT_TRUE(sent.ends_with("-01")) << sent;
  EXPECT_EQ(sent.find("00f067aa0ba902b7"), std::string::npos) << "the portal's own span goes on";

  const auto lines = AccessLines();
  ASSERT_EQ(lines.size(), 1u);
  const auto& line = lines[0];
  EXPECT_EQ(line.at("request_id").as_string(), kTraceId);
  EXPECT_EQ(line.at("route").as_string(), "/search");
  EXPECT_EQ(line.at("path").as_string(), "/search") << "no query in the log";
  EXPECT_EQ(line.at("method").as_string(), "GET");
  EXPECT_EQ(line.at("status").as_int64(), 200);
  EXPECT_TRUE(line.at("duration").is_double());
  const std::string time(line.at("time").as_string());
  EXPECT_EQ(time.size(), 24u) << time;  // 2027-01-04T07:43:38.123Z
  EXPECT_TRUE(time.ends_with("Z")) << time;
}

TEST_F(JsonLogs, ARequestWithoutATraceGetsAnIdOfItsOwnOnBothSides) {
  catalog.answer({200, kEmptyResult});
  test_support::in_process_portal portal(JsonSetup());
  ASSERT_EQ(Get(portal, "/search?q=x", "").status, 200u);
  ASSERT_EQ(Get(portal, "/search?q=y", "not a traceparent").status, 200u);
  const auto lines = AccessLines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(catalog.calls().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string id(lines[i].at("request_id").as_string());
    EXPECT_EQ(id.size(), 32u) << id;
    EXPECT_TRUE(catalog.calls()[i].header("traceparent").starts_with("00-" + id + "-"));
  }
  EXPECT_NE(lines[0].at("request_id"), lines[1].at("request_id"));
}

// The catalog takes the call and never answers in time: the search page gives up at the page's
// deadline with the catalog failure page (504), its warning names the request, and the
// operations paths and the pages without the catalog answer meanwhile.
TEST_F(JsonLogs, AHangingCatalogCostsTheSearchItsDeadlineAndNoMore) {
  catalog.script([](const test_support::catalog_call&) -> test_support::catalog_reply {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return {200, kEmptyResult};
  });
  auto setup = JsonSetup();
  setup.catalog.ZuCatalogTimeout = std::chrono::seconds(1);
  test_support::in_process_portal portal(std::move(setup));
  portal.take_texts();

  const auto page =
      Get(portal, "/search?q=slow", std::string("00-") + kTraceId + "-00f067aa0ba902b7-01");
  EXPECT_EQ(page.status, 504u);
  EXPECT_NE(page.body.find("Catalog unavailable"), std::string::npos);
  EXPECT_EQ(Get(portal, "/readyz", "").status, 200u);
  EXPECT_EQ(Get(portal, "/", "").status, 200u);

  std::vector<json::object> warnings;
  for (const auto& text : portal.take_texts()) {
    auto line = json::parse(text).as_object();  // every log line is one JSON object
    if (line.at("level") == "warning") warnings.push_back(std::move(line));
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].at("request_id").as_string(), kTraceId);
  EXPECT_NE(std::string(warnings[0].at("message").as_string()).find("context deadline exceeded"),
            std::string::npos);
}

}  // namespace
