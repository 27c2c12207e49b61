// The search page: what reaches the catalog, what the page shows, and how failures end.
#include "tests/integration/browse/fixture.hpp"

namespace browse_test {
namespace {

using SearchTest = BrowseTest;

// All four lists are there but empty, which is a valid answer without hits and not a failure.
const std::string kEmptyResult = R"({"computing":[],"data":[],"datacenter":[],"storage":[]})";

TEST_F(SearchTest, SendsTheFirstWordUnchangedInOneCall) {
  struct Case {
    std::string target;
    std::string sent;
  };
  // The word is decoded and encoded again, not copied: %20 comes in and + goes out, and the space
  // at the front is kept, not trimmed. A search without q and one with an empty q make the same
  // call, and of two q parameters the first counts.
  const std::vector<Case> cases = {
      {"/search", "/v1/search/byWord?word="},
      {"/search?q=", "/v1/search/byWord?word="},
      {"/search?q=first&q=second", "/v1/search/byWord?word=first"},
      {"/search?q=big+data", "/v1/search/byWord?word=big+data"},
      {"/search?q=%20a%26b%3Dc%23%2F%C3%A9", "/v1/search/byWord?word=+a%26b%3Dc%23%2F%C3%A9"},
      {"/search/?q=genome", "/v1/search/byWord?word=genome"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Catalog().answer({200, kEmptyResult});
    auto page = App().get(c.target);
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET " + c.sent});
    // Guards the index below. It also shows that one page view costs one call.
    ASSERT_EQ(Catalog().calls().size(), 1u);
    // The token is sent bare, with no scheme name before it.
    EXPECT_EQ(Catalog().calls()[0].header("Authorization"), "test-token");
  }
}

TEST_F(SearchTest, FourEmptyListsShowTheEmptyState) {
  Catalog().answer({200, kEmptyResult});
  auto page = App().get("/search?q=nothing");
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(At(page.body, "No resources found"), std::string::npos);
  EXPECT_NE(At(page.body, R"(<input class="form-control" type="search" id="search-q" name="q")"),
            std::string::npos);
  // The empty state takes the place of the count, so there is no total of 0 to be read.
  EXPECT_EQ(At(page.body, "result-total"), std::string::npos);
  EXPECT_TRUE(App().take_texts().empty());
}

TEST_F(SearchTest, ListsHitsInKindOrderWithTypeCounts) {
  // The answer names computing before data, while the page must show data first, so the order
  // checked below cannot simply be that of the answer.
  boost::json::object result{
      {"computing",
       boost::json::array{Resource("c1", "Alpha compute", "https://logos.example/c1.png")}},
      {"data", boost::json::array{Resource("d1", "Beta data", "https://logos.example/d1.png"),
                                  Resource("d2", "Gamma data")}},
      {"datacenter", boost::json::array{Resource("dc1", "Delta center")}},
      {"storage", boost::json::array{Resource("s1", "Epsilon store")}},
  };
  Catalog().answer({200, Json(result)});
  auto page = App().get("/search?q=");
  ASSERT_EQ(page.status, 200u);
  const auto& body = page.body;

  // data, computing, datacenter, storage
  std::vector<std::size_t> where;
  for (const char* name :
       {"Beta data", "Gamma data", "Alpha compute", "Delta center", "Epsilon store"}) {
    where.push_back(At(body, name));
    // Stops at a name that is not on the page. Since npos is the largest position, a name lost at
    // the end would otherwise still count as sorted.
    ASSERT_NE(where.back(), std::string::npos) << name;
  }
  EXPECT_TRUE(std::is_sorted(where.begin(), where.end()));

  EXPECT_NE(
      At(body,
         R"(<span class="result-range">1–5</span> of <span class="result-total">5</span> resources)"),
      std::string::npos);
  // Each text starts inside the label, so it ties the count to its kind without depending on the
  // link around it.
  for (const char* count :
       {R"(Data sets</span> <span class="facet-count text-body-secondary">2</span>)",
        R"(Computing units</span> <span class="facet-count text-body-secondary">1</span>)",
        R"(Storage offers</span> <span class="facet-count text-body-secondary">1</span>)",
        R"(Datacenters</span> <span class="facet-count text-body-secondary">1</span>)"}) {
    EXPECT_NE(At(body, count), std::string::npos) << count;
  }
  for (const char* link : {R"(href="/details/data/d1")", R"(href="/details/data/d2")",
                           R"(href="/details/computing/c1")", R"(href="/details/storage/s1")",
                           R"(href="/details/datacenter/dc1")"}) {
    EXPECT_NE(At(body, link), std::string::npos) << link;
  }
  EXPECT_NE(At(body, R"(src="https://logos.example/d1.png")"), std::string::npos);
  EXPECT_NE(At(body, "Gamma data in short"), std::string::npos);
  // A hit's badge names its kind in the singular, unlike the facet, which says "Storage offers".
  EXPECT_NE(At(body, R"(<span class="badge rtype rtype-storage">Storage offer</span>)"),
            std::string::npos);
  // Records without a logo are recognised records: no "Unable to parse Logo".
  EXPECT_TRUE(App().take_texts().empty());
}

TEST_F(SearchTest, OneHitSaysResource) {
  // One record is the only count with the singular, so the text after the total is checked up to
  // the quoted word.
  Catalog().answer(
      {200, Json(boost::json::object{{"data", boost::json::array{Resource("d1", "Only one")}}})});
  auto page = App().get("/search?q=only");
  EXPECT_NE(At(page.body, R"(of <span class="result-total">1</span> resource for “only”)"),
            std::string::npos);
}

TEST_F(SearchTest, CatalogFailureLogsOneWarningAndAnswers502) {
  // The reply is the scripted answer as a whole, so a case can vary status, body or content type.
  struct Case {
    std::string what;
    catalog_reply reply;
    std::string warning;  // empty: any text
  };
  // The last case sends a body that would be accepted as JSON, so its content type alone makes it
  // fail. The text for the undecodable answer is left open; it need only say something.
  const std::vector<Case> cases = {
      {"status 500", {500, "boom"}, "500 Internal Server Error"},
      {"status 404", {404, "{}"}, "404 Not Found"},
      {"undecodable answer", {200, "not json"}, ""},
      {"unknown content type", {200, kEmptyResult, "text/plain"}, "undefined response type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Catalog().answer(c.reply);
    auto page = App().get("/search?q=x");
    EXPECT_EQ(page.status, 502u);
    EXPECT_TRUE(IsFailurePage(page.body, "Catalog unavailable")) << page.body;
    // A failed call is not tried again within the request.
    EXPECT_EQ(Catalog().calls().size(), 1u);
    auto warnings = App().take_warnings();
    // One failure must give one warning, not one for each layer it passes through; this also
    // guards the index below.
    ASSERT_EQ(warnings.size(), 1u);
    if (!c.warning.empty())
      EXPECT_EQ(warnings[0], c.warning);
    else
      EXPECT_FALSE(warnings[0].empty());
  }
}

// An answer as the catalog sends it, with its validator; or 304 Not Modified with one.
catalog_reply Validated(unsigned status, const std::string& etag, const std::string& body = "") {
  // A 304 has no body, so it gets neither a content type nor a length; its callers leave body
  // empty.
  std::string head = status == 304 ? "HTTP/1.1 304 Not Modified\r\n"
                                   : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  // The validator goes in as given, so callers include the quotes that belong to it.
  head += "ETag: " + etag + "\r\n";
  if (status != 304) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // The empty line that ends the headers is added here, after the last of them.
  return test_support::raw_reply(head + "\r\n" + body);
}

TEST_F(SearchTest, AKeptAnswerIsRevalidatedWithItsValidator) {
  // The two answers share no record, so the title on the page tells which of them it was made
  // from.
  const std::string first = Json(boost::json::object{
      {"data", boost::json::array{Resource("d1", "Argo floats")}}});
  const std::string second = Json(boost::json::object{
      {"data", boost::json::array{Resource("d2", "Buoy records")}}});
  std::vector<std::string> sent;  // the If-None-Match of each call
  // Makes one search with a scripted reply. The reply is handed the validator that came with the
  // call, and each validator is also noted in sent, with an empty text when there was none. The
  // word is part of the call, so another word starts with nothing kept.
  auto page_with = [&](const std::function<catalog_reply(const std::string&)>& reply,
                       const std::string& word = "floats") {
    // The script outlives this call: it holds its own copy of reply.
    Catalog().script([&sent, reply](const test_support::catalog_call& call) {
      sent.push_back(call.header("If-None-Match"));
      return reply(sent.back());
    });
    return App().get("/search?q=" + word);
  };

  // The first answer comes with a validator, which the next call sends back; the catalog
  // says 304 and the page shows the answer kept.
  auto page = page_with([&](const std::string&) { return Validated(200, "\"v1\"", first); });
  ASSERT_EQ(page.status, 200u);
  EXPECT_NE(At(page.body, "Argo floats"), std::string::npos);
  // Says 304 only to the right validator. Without it the catalog sends the full answer again, so
  // the page would look the same and only the list in sent would show the difference.
  page = page_with([&](const std::string& etag) {
    return etag == "\"v1\"" ? Validated(304, "\"v1\"") : Validated(200, "\"v1\"", first);
  });
  ASSERT_EQ(page.status, 200u) << page.body;
  EXPECT_NE(At(page.body, "Argo floats"), std::string::npos);
  EXPECT_EQ(At(page.body, "Buoy records"), std::string::npos);

  // A changed answer replaces it, with its own validator.
  page = page_with([&](const std::string&) { return Validated(200, "\"v2\"", second); });
  EXPECT_NE(At(page.body, "Buoy records"), std::string::npos);
  EXPECT_EQ(At(page.body, "Argo floats"), std::string::npos);
  // Says 304 without looking at the validator, so the page can show the buoys only if the second
  // answer has replaced the first.
  page = page_with([&](const std::string&) { return Validated(304, "\"v2\""); });
  EXPECT_NE(At(page.body, "Buoy records"), std::string::npos);

  // A weak validator may stand for other bytes, and is never sent back.
  page_with([&](const std::string&) { return Validated(200, "W/\"w\"", first); }, "weak");
  // The second call for this word gets the full answer again, since it must come without a
  // validator.
  page = page_with([&](const std::string&) { return Validated(200, "W/\"w\"", first); }, "weak");
  EXPECT_NE(At(page.body, "Argo floats"), std::string::npos);

  // One entry for each call: the first has nothing to send, the next two send v1, the fourth sends
  // v2 from the changed answer, and both calls for the weak word send none. The third sends v1
  // even though its reply is the one that brings v2.
  EXPECT_EQ(sent, (std::vector<std::string>{"", "\"v1\"", "\"v1\"", "\"v2\"", "", ""}));
  EXPECT_TRUE(App().take_warnings().empty());

  // 304 to a call that sent no validator is an answer of 300 or more, as before.
  Catalog().answer(Validated(304, "\"v1\""));
  // A word not searched before, so there is no kept answer that the 304 could refer to.
  page = App().get("/search?q=other");
  EXPECT_EQ(page.status, 502u);
  EXPECT_EQ(App().take_warnings(), std::vector<std::string>{"304 Not Modified"});
}

TEST_F(SearchTest, CatalogDownLogsOneWarningAndAnswers502) {
  // No status or body comes back here, unlike the failures above, yet the page and the number of
  // warnings must be the same.
  CatalogDown();
  auto page = App().get("/search?q=x");
  EXPECT_EQ(page.status, 502u);
  EXPECT_TRUE(IsFailurePage(page.body, "Catalog unavailable")) << page.body;
  // The search stays in the box, and the same page can be asked for again.
  EXPECT_NE(page.body.find("name=\"q\" value=\"x\""), std::string::npos) << page.body;
  // The link repeats the whole search, so trying again does not lose the word.
  EXPECT_NE(page.body.find("href=\"/search?q=x\">Try again</a>"), std::string::npos);
  auto warnings = App().take_warnings();
  ASSERT_EQ(warnings.size(), 1u);
  // The text depends on how the connection failed, so it is only required not to be empty.
  EXPECT_FALSE(warnings[0].empty());
}

}  // namespace
}  // namespace browse_test
