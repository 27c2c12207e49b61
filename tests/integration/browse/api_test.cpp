// The JSON API: records, the workspace, its errors, and what other origins may do with it.
#include "tests/integration/browse/fixture.hpp"
#include "tests/integration/browse/full_records.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

using ApiTest = BrowseTest;

// The answer's JSON; a failure when it is not JSON of the API's content type.
boost::json::value Body(const platform::http::client_response& r) {
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  boost::system::error_code ec;
  auto v = boost::json::parse(r.body, ec);
  EXPECT_FALSE(ec) << r.body;
  return v;
}

// Readable from any origin, never with the browser's credentials or a session of its own.
void ExpectOpenToAnyOrigin(const platform::http::client_response& r) {
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(r.header("Access-Control-Allow-Credentials"), "");
  EXPECT_EQ(r.header("Set-Cookie"), "");
}

TEST_F(ApiTest, ARecordComesBackWholeAndAsTheCatalogHoldsIt) {
  for (const auto& full : FullRecords()) {
    SCOPED_TRACE(full.word);
    auto sent = full.record;
    sent["not_a_field"] = "dropped";  // members no record has are not passed on
    const std::string id(full.record.at("ID").as_string());
    AnswerByTarget({{"/v1/" + full.word + "/" + id, {200, Json(sent)}}});
    auto answer = App().get("/api/v1/" + full.word + "/" + id);
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(Body(answer), boost::json::value(full.record));
    ExpectOpenToAnyOrigin(answer);
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/" + full.word + "/" + id});
    EXPECT_TRUE(App().take_texts().empty());
  }
}

TEST_F(ApiTest, EmptyFieldsAreLeftOutButIdentifiersStay) {
  AnswerByTarget({{"/v1/computing/c1",
                   {200, R"({"ID":"c1","name":"","price":0,"execution_requirements":{}})"}}});
  auto answer = App().get("/api/v1/computing/c1");
  EXPECT_EQ(Body(answer),
            boost::json::parse(R"({"ID":"c1","execution_requirements":{"cpus":0,"ram":0}})"));
}

TEST_F(ApiTest, ErrorsAreJsonWithThePagesStatuses) {
  struct Case {
    std::string what;
    catalog_reply reply;
    std::string target;
    unsigned status;
  };
  const std::vector<Case> cases{
      {"unknown record", {404, R"({"error":"not found"})"}, "/api/v1/storage/s9", 404},
      {"catalog error", {500, "boom"}, "/api/v1/storage/s9", 502},
      {"undecodable record", {200, "{broken"}, "/api/v1/data/d1", 502},
      {"unknown kind", {200, "{}"}, "/api/v1/other/x", 404},
      {"kind without ID", {200, "{}"}, "/api/v1/data", 404},
      {"too deep", {200, "{}"}, "/api/v1/data/d1/more", 404},
      {"the namespace itself", {200, "{}"}, "/api/v1", 404},
      {"workspace failing", {500, "boom"}, "/api/v1/workspace", 502},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Catalog().answer(c.reply);
    auto answer = App().get(c.target);
    EXPECT_EQ(answer.status, c.status);
    auto body = Body(answer);
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body.as_object().size(), 1u);
    EXPECT_TRUE(body.as_object().contains("error") && body.at("error").is_string()) << answer.body;
    ExpectOpenToAnyOrigin(answer);
  }
  test_support::use_catalog_port(test_support::closed_port());
  auto down = App().get("/api/v1/data/d1");
  EXPECT_EQ(down.status, 502u);
  EXPECT_TRUE(Body(down).as_object().contains("error"));
}

TEST_F(ApiTest, TheWorkspaceComesGroupedByKind) {
  const auto full = FullRecords();
  auto record = [&](const std::string& word) {
    for (const auto& f : full)
      if (f.word == word) return f.record;
    return boost::json::object{};
  };
  AnswerByTarget({
      {"/v1/workspace/list", {200, R"({"data":["d1","d2"],"computing":["c1"],"storage":[]})"}},
      {"/v1/data/multi/%5Bd1%20d2%5D",
       {200, Json(boost::json::array{record("data"), {{"ID", "d2"}, {"name", "Second"}}})}},
      {"/v1/computing/multi/%5Bc1%5D", {200, Json(boost::json::array{record("computing")})}},
  });
  auto answer = App().get("/api/v1/workspace");
  EXPECT_EQ(answer.status, 200u);
  boost::json::object want{
      {"data", boost::json::array{record("data"), {{"ID", "d2"}, {"name", "Second"}}}},
      {"computing", boost::json::array{record("computing")}},
      {"datacenter", boost::json::array{}},
      {"storage", boost::json::array{}},
  };
  EXPECT_EQ(Body(answer), boost::json::value(want));
  ExpectOpenToAnyOrigin(answer);
  // Empty groups cost no call.
  EXPECT_EQ(CallTargets(),
            (std::vector<std::string>{"GET /v1/workspace/list", "GET /v1/data/multi/%5Bd1%20d2%5D",
                                      "GET /v1/computing/multi/%5Bc1%5D"}));
}

TEST_F(ApiTest, AGroupThatFailsFailsTheWorkspace) {
  AnswerByTarget({
      {"/v1/workspace/list", {200, R"({"data":["d1"],"storage":["s1"]})"}},
      {"/v1/data/multi/%5Bd1%5D", {200, "[]"}},
      {"/v1/storage/multi/%5Bs1%5D", {500, "boom"}},
  });
  auto answer = App().get("/api/v1/workspace");
  EXPECT_EQ(answer.status, 502u);
  EXPECT_TRUE(Body(answer).as_object().contains("error"));
  EXPECT_EQ(App().take_warnings().size(), 1u);
}

TEST_F(ApiTest, PreflightsAndHeadRequestsAreAnswered) {
  platform::http::client_request preflight;
  preflight.method = "OPTIONS";
  preflight.url = App().url("/api/v1/data/d1");
  preflight.headers = {{"Origin", "https://elsewhere.example"},
                       {"Access-Control-Request-Method", "GET"}};
  auto answer = test_support::exchange(preflight);
  EXPECT_EQ(answer.status, 204u);
  EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(answer.header("Access-Control-Allow-Methods"), "GET, HEAD");
  EXPECT_TRUE(Catalog().calls().empty());

  AnswerByTarget({{"/v1/data/d1", {200, R"({"ID":"d1"})"}}});
  platform::http::client_request head;
  head.method = "HEAD";
  head.url = App().url("/api/v1/data/d1");
  auto headed = test_support::exchange(head);
  EXPECT_EQ(headed.status, 200u);
  EXPECT_EQ(headed.header("Content-Type"), "application/json");
  EXPECT_EQ(headed.body, "");

  // Writing is not offered: other methods find no route.
  EXPECT_EQ(App().post_form("/api/v1/data/d1").status, 404u);
}

}  // namespace
}  // namespace browse_test
