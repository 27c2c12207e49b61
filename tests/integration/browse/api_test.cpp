// The JSON API: the search, records, the workspace, its errors, and what other origins may do
// with it.
#include "tests/integration/browse/fixture.hpp"
#include "tests/integration/browse/full_records.hpp"
#include "tests/integration/browse/search_fixture.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

using ApiTest = BrowseTest;

// The answer's JSON; a failure when it is not JSON of the content type: the API's data, or
// its errors' problem details.
boost::json::value Body(const platform::http::client_response& r,
                        std::string_view type = "application/json") {
  EXPECT_EQ(r.header("Content-Type"), type);
  boost::system::error_code ec;
  auto v = boost::json::parse(r.body, ec);
  EXPECT_FALSE(ec) << r.body;
  return v;
}

// Readable from any origin, never with the browser's credentials or a session of its own.
void ExpectOpenToAnyOrigin(const platform::http::client_response& r) {
  // Browsers refuse a wildcard origin on requests sent with credentials, so the star and the empty
  // credentials header belong together.
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(r.header("Access-Control-Allow-Credentials"), "");
  EXPECT_EQ(r.header("Set-Cookie"), "");
}

// Problem details of the status, with the "error" of older clients, open to any origin and
// never kept.
void ExpectProblem(const platform::http::client_response& r, unsigned status) {
  EXPECT_EQ(r.status, status);
  auto body = Body(r, "application/problem+json");
  ASSERT_TRUE(body.is_object()) << r.body;
  const auto& problem = body.as_object();
  EXPECT_EQ(problem.size(), 5u) << r.body;
  EXPECT_EQ(problem.at("type"), "about:blank");
  EXPECT_EQ(problem.at("status"), status);
  EXPECT_TRUE(problem.at("title").is_string() && !problem.at("title").as_string().empty());
  EXPECT_TRUE(problem.at("detail").is_string() && !problem.at("detail").as_string().empty());
  EXPECT_EQ(problem.at("error"), problem.at("detail"));
  EXPECT_EQ(r.header("Cache-Control"), "no-store");
  ExpectOpenToAnyOrigin(r);
}

// Sends each kind's full record through the portal and expects it back equal, with one catalog
// call and nothing logged.
TEST_F(ApiTest, ARecordComesBackWholeAndAsTheCatalogHoldsIt) {
  for (const auto& full : FullRecords()) {
    SCOPED_TRACE(full.word);
    auto sent = full.record;
    // The stray member goes into a copy, so full.record stays the expected answer.
    sent["not_a_field"] = "dropped";  // members no record has are not passed on
    const std::string id(full.record.at("ID").as_string());
    // Any other target gets a 404 from this script, so a record asked for under the wrong kind or
    // ID shows up as a failed status.
    AnswerByTarget({{"/v1/" + full.word + "/" + id, {200, Json(sent)}}});
    auto answer = App().get("/api/v1/" + full.word + "/" + id);
    EXPECT_EQ(answer.status, 200u);
    // JSON objects compare by members and not by their order, so the portal may write the fields
    // in another order than the catalog.
    EXPECT_EQ(Body(answer), boost::json::value(full.record));
    ExpectOpenToAnyOrigin(answer);
    // The list must hold this round's call alone, which works because scripting the catalog anew
    // also starts a new call record.
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/" + full.word + "/" + id});
    EXPECT_TRUE(App().take_texts().empty());
  }
}

// An empty string and a zero count as unset at the top level, so name and price vanish. The
// requirements object stays because it was sent, and it gains cpus and ram as zeros although the
// catalog gave neither.
TEST_F(ApiTest, EmptyFieldsAreLeftOutButIdentifiersStay) {
  AnswerByTarget({{"/v1/computing/c1",
                   {200, R"({"ID":"c1","name":"","price":0,"execution_requirements":{}})"}}});
  auto answer = App().get("/api/v1/computing/c1");
  EXPECT_EQ(Body(answer),
            boost::json::parse(R"({"ID":"c1","execution_requirements":{"cpus":0,"ram":0}})"));
}

TEST_F(ApiTest, TheSearchAnswersWithTheResultPageAsJson) {
  Catalog().answer({200, KnownFacetsAnswer()});
  auto answer = App().get("/api/v1/search?q=&owner=UniA&license=GPL&sort=name&colour=red&page=x");
  EXPECT_EQ(answer.status, 200u);
  ExpectOpenToAnyOrigin(answer);
  // Each facet counted over the hits the other filters let through; the value chosen stays.
  auto value = [](std::string_view v, std::string_view label, int count, bool active) {
    return boost::json::object{
        {"value", v}, {"label", label}, {"count", count}, {"active", active}};
  };
  using boost::json::array;
  boost::json::object want{
      {"q", ""},
      {"sort", "name"},
      {"filters", {{"owner", array{"UniA"}}, {"license", array{"GPL"}}}},
      {"paging",
       {{"page", 1},
        {"per_page", 20},
        {"pages", 1},
        {"total", 1},
        {"first", 1},
        {"last", 1},
        {"unfiltered_total", 7}}},
      {"facets",
       {{"kind",
         {{"label", "Type"}, {"values", array{value("computing", "Computing units", 1, false)}}}},
        {"owner",
         {{"label", "Owner"},
          {"values", array{value("UniA", "UniA", 1, true), value("UniB", "UniB", 1, false)}}}},
        {"license",
         {{"label", "Licence"},
          {"values", array{value("GPL", "GPL", 1, true), value("MIT", "MIT", 1, false)}}}},
        {"gpu", {{"label", "GPUs"}, {"values", array{value("no", "No GPUs", 1, false)}}}}}},
      {"hits",
       array{{{"kind", "computing"},
              {"id", "c3"},
              {"name", "Cruncher"},
              {"short_description", "Cruncher in short"},
              {"logo", ""},
              {"path", "/details/computing/c3"},
              {"url", "http://127.0.0.1:8080/details/computing/c3"},
              {"api_path", "/api/v1/computing/c3"},
              {"name_parts", array{{{"text", "Cruncher"}, {"mark", false}}}},
              {"short_description_parts", array{{{"text", "Cruncher in short"}, {"mark", false}}}},
              {"facts", array{{{"key", "owner"}, {"text", "UniA"}},
                              {{"key", "licence"}, {"text", "GPL"}},
                              {{"key", "price"}, {"text", "€0.20"}, {"number", 20}}}}}}},
      {"links",
       {{"first", "http://127.0.0.1:8080/api/v1/search?q=&owner=UniA&license=GPL&sort=name"},
        {"last", "http://127.0.0.1:8080/api/v1/search?q=&owner=UniA&license=GPL&sort=name"}}},
  };
  EXPECT_EQ(Body(answer), boost::json::value(want));
  // One call, with the word as given, as the page makes.
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/search/byWord?word="});
}

// Follows markup characters through the whole search: decoded from the query, encoded again for
// the catalog, and returned as plain text with no HTML escaping.
TEST_F(ApiTest, SearchHitsCarryPlainTextWithTheMatchesMarked) {
  // The ID holds a space, a slash and angle brackets, so a link that left any of them raw would
  // break or lead to another path.
  boost::json::array data{
      WithFields(Resource("a b/<1>", "Fish <&> chips"),
                 {{"short_description", "<b>Sea</b> & fish"}, {"logo", "f.svg"}})};
  Catalog().answer({200, Json(boost::json::object{{"data", data}})});
  // Of two q parameters the first wins. It decodes to "<&> FISH" and goes out to the catalog in
  // form encoding again, with the space as a plus.
  auto answer = App().get("/api/v1/search?q=%3C%26%3E+FISH&q=ignored");
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/search/byWord?word=%3C%26%3E+FISH"});
  auto body = Body(answer);
  EXPECT_EQ(body.at("q"), "<&> FISH");
  const auto& hit = body.at("hits").at(0);
  EXPECT_EQ(hit.at("name"), "Fish <&> chips");
  EXPECT_EQ(hit.at("logo"), "f.svg");
  // In a path the space becomes %20, unlike the plus in the query, and the slash becomes %2F so
  // that the ID stays one segment.
  EXPECT_EQ(hit.at("path"), "/details/data/a%20b%2F%3C1%3E");
  EXPECT_EQ(hit.at("api_path"), "/api/v1/data/a%20b%2F%3C1%3E");
  // Builds the expected pieces in order; a piece with mark set is a match.
  auto parts = [](std::initializer_list<std::pair<const char*, bool>> pieces) {
    boost::json::array out;
    for (auto [text, mark] : pieces) out.push_back({{"text", text}, {"mark", mark}});
    return boost::json::value(out);
  };
  // The query's words match separately and regardless of case: FISH marks "Fish" and <&> marks
  // itself, while the space between them is an unmarked piece of its own. Joined together, the
  // pieces give the original text again.
  EXPECT_EQ(hit.at("name_parts"),
            parts({{"Fish", true}, {" ", false}, {"<&>", true}, {" chips", false}}));
  // The lone & is not marked, since the word looked for is the whole "<&>".
  EXPECT_EQ(hit.at("short_description_parts"), parts({{"<b>Sea</b> & ", false}, {"fish", true}}));
}

// What the cards show, with the numbers behind the texts: a program need not read "1.5 TiB".
TEST_F(ApiTest, SearchHitsCarryTheirCardsFacts) {
  boost::json::array computing{
      WithFields(Resource("c1", "Cruncher"),
                 {{"owner", "UniA"}, {"execution_requirements", {{"cpus", 16896}, {"gpus", 2}}}})};
  boost::json::array storage{
      WithFields(Resource("s1", "Store"), {{"size", 1536}, {"bookingPrice", 123456}})};
  Catalog().answer(
      {200, Json(boost::json::object{{"computing", computing}, {"storage", storage}})});
  auto body = Body(App().get("/api/v1/search?q="));
  const auto& hits = body.at("hits").as_array();
  ASSERT_EQ(hits.size(), 2u);
  auto fact = [](const char* key, const char* text) {
    return boost::json::object{{"key", key}, {"text", text}};
  };
  auto figure = [](const char* key, const char* text, std::int64_t number) {
    return boost::json::object{{"key", key}, {"text", text}, {"number", number}};
  };
  // The API does not vary by language: its texts are the English card's.
  EXPECT_EQ(hits[0].at("facts"),
            (boost::json::array{fact("owner", "UniA"), figure("cores", "16,896", 16896),
                                figure("gpus", "2", 2), fact("price", "not given")}));
  EXPECT_EQ(hits[1].at("facts"),
            (boost::json::array{figure("size", "1.5 TiB", 1536),
                                figure("booking_price", "€1,234.56", 123456)}));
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
      {"kind without ID", {200, "{}"}, "/api/v1/data", 400},
      {"too deep", {200, "{}"}, "/api/v1/data/d1/more", 404},
      {"the namespace itself", {200, "{}"}, "/api/v1", 404},
      {"workspace failing", {500, "boom"}, "/api/v1/workspace", 502},
      {"search failing", {500, "boom"}, "/api/v1/search?q=x", 502},
      {"undecodable search", {200, "[1,"}, "/api/v1/search", 502},
      {"below the search", {200, "{}"}, "/api/v1/search/more", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Catalog().answer(c.reply);
    auto answer = App().get(c.target);
    EXPECT_EQ(answer.status, c.status);
    ExpectProblem(answer, c.status);
  }
  CatalogDown();
  auto down = App().get("/api/v1/data/d1");
  EXPECT_EQ(down.status, 502u);
  ExpectProblem(down, 502);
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
      {"shared", true},
      {"data", boost::json::array{record("data"), {{"ID", "d2"}, {"name", "Second"}}}},
      {"computing", boost::json::array{record("computing")}},
      {"datacenter", boost::json::array{}},
      {"storage", boost::json::array{}},
  };
  EXPECT_EQ(Body(answer), boost::json::value(want));
  ExpectOpenToAnyOrigin(answer);
  // Empty groups cost no call.
  EXPECT_EQ(CallTargetsThenAtOnce(),
            (std::vector<std::string>{"GET /v1/workspace/list", "GET /v1/computing/multi/%5Bc1%5D",
                                      "GET /v1/data/multi/%5Bd1%20d2%5D"}));
}

TEST_F(ApiTest, AGroupThatFailsFailsTheWorkspace) {
  AnswerByTarget({
      {"/v1/workspace/list", {200, R"({"data":["d1"],"storage":["s1"]})"}},
      {"/v1/data/multi/%5Bd1%5D", {200, "[]"}},
      {"/v1/storage/multi/%5Bs1%5D", {500, "boom"}},
  });
  auto answer = App().get("/api/v1/workspace");
  EXPECT_EQ(answer.status, 502u);
  ExpectProblem(answer, 502);
  EXPECT_EQ(App().take_warnings().size(), 1u);
}

TEST_F(ApiTest, PreflightsAndHeadRequestsAreAnswered) {
  for (const char* target : {"/api/v1/data/d1", "/api/v1/search?q=x", "/api/v1/data?id=.."}) {
    SCOPED_TRACE(target);
    platform::http::client_request preflight;
    preflight.method = "OPTIONS";
    preflight.url = App().url(target);
    preflight.headers = {{"Origin", "https://elsewhere.example"},
                         {"Access-Control-Request-Method", "GET"},
                         {"Access-Control-Request-Headers", "content-type,if-none-match"}};
    auto answer = test_support::exchange(preflight);
    EXPECT_EQ(answer.status, 204u);
    EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(answer.header("Access-Control-Allow-Methods"), "GET, HEAD");
    EXPECT_EQ(answer.header("Access-Control-Allow-Headers"),
              "Accept, Accept-Language, Authorization, Content-Type, If-None-Match");
    EXPECT_EQ(answer.header("Access-Control-Expose-Headers"), "ETag, Link");
    EXPECT_TRUE(Catalog().calls().empty());
  }

  AnswerByTarget({{"/v1/data/d1", {200, R"({"ID":"d1"})"}}});
  platform::http::client_request head;
  head.method = "HEAD";
  head.url = App().url("/api/v1/data/d1");
  auto headed = test_support::exchange(head);
  EXPECT_EQ(headed.status, 200u);
  EXPECT_EQ(headed.header("Content-Type"), "application/json");
  EXPECT_EQ(headed.body, "");
}

TEST_F(ApiTest, OtherMethodsAndUnreadablePathsAreProblems) {
  struct Case {
    std::string method, target;
    unsigned status;
    std::string allow;
  };
  const std::vector<Case> cases{
      {"POST", "/api/v1/search", 405, "GET, HEAD, OPTIONS"},
      {"DELETE", "/api/v1/data/x", 405, "GET, HEAD, OPTIONS"},
      {"PUT", "/api/v1/workspace", 405, "GET, HEAD, OPTIONS"},
      {"PATCH", "/api/v1/storage", 405, "GET, HEAD, OPTIONS"},
      {"POST", "/api/v1/nothing", 404, ""},
      {"DELETE", "/api/v1/data/x/y", 404, ""},
      {"GET", "/api/v1/data/%zz", 400, ""},
      {"GET", "/api/v1/search?q=%zz", 400, ""},
      {"TRACE", "/api/v1/search", 405, "GET, HEAD, OPTIONS"},
      // A method the server does not know: the path's own routes, not the namespace's
      // catch-all, say what it answers.
      {"BREW", "/api/v1/search", 405, "GET, HEAD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    auto answer = App().send(c.method, c.target);
    ExpectProblem(answer, c.status);
    if (!c.allow.empty()) {
      EXPECT_EQ(answer.header("Allow"), c.allow);
    }
  }
  // Refused from its head, before any of the body is read: the same form.
  ExpectProblem(App().send("POST", "/api/v1/search", std::string(200 * 1024, 'a'), true), 413);
  EXPECT_TRUE(Catalog().calls().empty());
}

TEST_F(ApiTest, AnswersCarryAValidatorAndAreNotSentAgainWhenCurrent) {
  AnswerByTarget({{"/v1/data/d1", {200, R"({"ID":"d1","name":"One"})"}}});
  auto first = App().get("/api/v1/data/d1");
  const std::string etag = first.header("ETag");
  ASSERT_TRUE(etag.starts_with("W/\"")) << etag;
  EXPECT_EQ(first.header("Cache-Control"), "no-cache");
  EXPECT_NE(first.header("Access-Control-Expose-Headers").find("ETag"), std::string::npos);

  platform::http::client_request again;
  again.url = App().url("/api/v1/data/d1");
  for (const std::string& tag : {etag, etag.substr(2), "\"other\", " + etag}) {
    again.headers = {{"If-None-Match", tag}};
    auto answer = test_support::exchange(again);
    EXPECT_EQ(answer.status, 304u) << tag;
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(answer.header("ETag"), etag);
  }
  again.headers = {{"If-None-Match", "\"other\""}};
  EXPECT_EQ(test_support::exchange(again).status, 200u);

  // Another record, another tag.
  AnswerByTarget({{"/v1/data/d1", {200, R"({"ID":"d1","name":"Two"})"}}});
  auto changed = test_support::exchange(again);
  EXPECT_EQ(changed.status, 200u);
  EXPECT_NE(changed.header("ETag"), etag);
}

TEST_F(ApiTest, ARecordWhosePathCannotCarryItsIdIsReadByTheIdParameter) {
  for (const std::string id : {"..", ".", "a/b", "x y"}) {
    SCOPED_TRACE(id);
    boost::json::object record{{"ID", id}, {"name", "Odd"}};
    AnswerByTarget({{"/v1/data/" + platform::http::path_segment_escape(id), {200, Json(record)}}});
    auto answer = App().get("/api/v1/data?id=" + platform::http::query_escape(id));
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(Body(answer), boost::json::value(record));
  }
  // The search names such a record by that form.
  boost::json::array data{Resource("..", "Dots"), Resource("d1", "Plain")};
  Catalog().answer({200, Json(boost::json::object{{"data", data}})});
  auto hits = Body(App().get("/api/v1/search?q=&sort=name")).at("hits");
  EXPECT_EQ(hits.at(0).at("api_path"), "/api/v1/data?id=..");
  EXPECT_EQ(hits.at(1).at("api_path"), "/api/v1/data/d1");
}

}  // namespace
}  // namespace browse_test
