// What the portal sends the catalog for odd search words, and what it does with hostile
// catalog answers: an error page with one warning, or a page with the texts escaped.
#include <gtest/gtest.h>

#include "controllers/search_text.hpp"
#include "tests/integration/bad_input/environment.hpp"

namespace bad_input_test {
namespace {

// A valid answer without records, so the page is a plain 200 and a warning can only come from the
// search word.
const std::string kEmptyResult = R"({"computing":[],"data":[],"datacenter":[],"storage":[]})";

// The request line the catalog received for one search.
std::string SentFor(const std::string& portal_target) {
  Catalog().answer({200, kEmptyResult});
  Portal().take_warnings();
  auto page = Portal().get(portal_target);
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(Portal().take_warnings(), std::vector<std::string>{});
  auto calls = Catalog().calls();
  if (calls.size() != 1) {
    ADD_FAILURE() << calls.size() << " catalog requests";
    return {};
  }
  return calls[0].request_line;
}

// Each ill-formed part of the word becomes one U+FFFD (%EF%BF%BD) before it is sent.
TEST(CatalogInput, InvalidUtf8GoesOutRepaired) {
  struct Case {
    std::string q;     // as the browser sent it
    std::string word;  // as the catalog must receive it
  };
  const std::string r = "%EF%BF%BD";
  const std::vector<Case> cases = {
      {"%FF%FE", r + r},
      {"%c3%28", r + "%28"},
      {"%ED%A0%80", r + r + r},  // an encoded surrogate
      {"%C0%AF", r + r},         // an overlong "/"
      {"%F4%90%80%80", r + r + r + r},
      {"%C3%A9", "%C3%A9"},
      {"a%00b", "a%00b"},
      {"%0D%0AX-Injected:%201", "%0D%0AX-Injected%3A+1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(SentFor("/search?q=" + c.q), "GET /v1/search/byWord?word=" + c.word + " HTTP/1.1");
  }
}

TEST(CatalogInput, TheLongestWordTakenGoesOutWhole) {
  // Decoded, the unit is the 13 bytes "a b&c=d#/é+%"; the catalog gets it encoded the same way.
  const std::string unit = "a+b%26c%3Dd%23%2F%C3%A9%2B%25";
  std::string word;
  for (std::size_t decoded = 13; decoded <= controllers::kSearchTextLimit; decoded += 13)
    word += unit;
  EXPECT_EQ(SentFor("/search?q=" + word), "GET /v1/search/byWord?word=" + word + " HTTP/1.1");
}

// Repeats open and close depth times around inner: depth 2 with "[", "" and "]" gives "[[]]".
std::string Nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string out;
  out.reserve(depth * (open.size() + close.size()) + inner.size());
  for (std::size_t i = 0; i < depth; ++i) out += open;
  out += inner;
  for (std::size_t i = 0; i < depth; ++i) out += close;
  return out;
}

// One catalog answer to try; the name only labels a failure.
struct HostileCase {
  std::string name;
  test_support::catalog_reply answer;
};

TEST(CatalogInput, AnswersThatDoNotDecodeAre502WithOneWarning) {
  const std::vector<HostileCase> cases = {
      {"deep_arrays", {200, Nested(100'000, "[", "", "]")}},
      {"deep_objects", {200, R"({"data":[)" + Nested(100'000, R"({"a":)", "1", "}") + "]}"}},
      {"deep_in_a_record", {200, R"({"data":[{"ID":)" + Nested(100'000, "[", "", "]") + "}]}"}},
      {"a_list_as_text", {200, R"({"data":"all of them"})"}},
      {"a_number_as_id", {200, R"({"data":[{"ID":5,"name":"n"}]})"}},
      {"a_list_as_name", {200, R"({"data":[{"ID":"x","name":["<script>alert(1)</script>"]}]})"}},
      {"a_top_level_list", {200, "[1,2,3]"}},
      {"truncated", {200, R"({"data":[{"ID":"x")"}},
      {"invalid_utf8", {200, "{\"data\":[{\"ID\":\"\xff\xfe\"}]}"}},
      {"html_instead", {200, "<script>alert(1)</script>", "text/html"}},
      {"an_error_status", {500, R"({"error":"<script>alert(1)</script>"})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Catalog().answer(c.answer);
    Portal().take_warnings();
    auto page = Portal().get("/search?q=x");
    EXPECT_EQ(page.status, 502u);
    EXPECT_NE(page.body.find("Catalog unavailable"), std::string::npos);
    EXPECT_EQ(Portal().take_warnings().size(), 1u);
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  }
}

TEST(CatalogInput, A50MebibyteAnswerIsShownWithoutItsBulk) {
  const std::string filler(50 * 1024 * 1024, 'x');
  Catalog().answer({200, R"({"data":[{"ID":"big","name":"Big one","short_description":"s","description":")" +
                             filler + R"("}]})"});
  Portal().take_warnings();
  auto page = Portal().get("/search?q=x");
  EXPECT_EQ(page.status, 200u);
  EXPECT_NE(page.body.find("Big one"), std::string::npos);
  EXPECT_LT(page.body.size(), filler.size());
  EXPECT_EQ(Portal().take_warnings(), std::vector<std::string>{});
}

TEST(CatalogInput, ScriptInTextsAndAJavascriptLogoStayInert) {
  Catalog().answer({200, R"j({"data":[{"ID":"x\" onmouseover=\"alert(1)","name":"<script>alert('name')</script>",)j"
                         R"j("short_description":"<img src=x onerror=alert(2)>","logo":"javascript:alert(3)"}]})j"});
  auto page = Portal().get("/search?q=x");
  ASSERT_EQ(page.status, 200u);
  for (const char* active : {"<script>alert", "<img src=x", "onmouseover=\"alert", "javascript:alert"}) {
    EXPECT_EQ(page.body.find(active), std::string::npos) << active;
  }
  EXPECT_NE(page.body.find("&lt;script&gt;alert("), std::string::npos);
}

}  // namespace
}  // namespace bad_input_test
