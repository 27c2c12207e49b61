// The search text: a long one is refused before the catalog is asked, the longest taken gives
// a page of bounded size, and bytes that are not UTF-8 are repaired before any use.
#include "controllers/search_text.hpp"

#include <boost/json/parse.hpp>

#include "platform/http/codec.hpp"
#include "platform/text/utf8.hpp"
#include "tests/integration/browse/fixture.hpp"

namespace browse_test {
namespace {

using SearchTextTest = BrowseTest;
using controllers::kSearchTextLimit;
using platform::http::query_escape;

const std::string kNoHits = R"({"computing":[],"data":[],"datacenter":[],"storage":[]})";

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

bool IsUtf8(std::string_view text) { return platform::text::repaired_utf8(text) == text; }

// Each search twice, as a page and through the API.
TEST_F(SearchTextTest, ALongerTextIsRefusedWithoutAskingTheCatalog) {
  struct Row {
    const char* what;
    std::string q;  // as sent in the query
    bool taken;
  };
  const Row rows[] = {
      {"28,000 words", Repeated("e+", 28000), false},
      {"at the limit", std::string(kSearchTextLimit, 'e'), true},
      {"one byte more", std::string(kSearchTextLimit + 1, 'e'), false},
      // Counted once repaired: each stray byte becomes three.
      {"stray bytes within it once repaired", Repeated("%FF", kSearchTextLimit / 3), true},
      {"stray bytes past it once repaired", Repeated("%FF", kSearchTextLimit / 3 + 1), false},
      {"a longer second q is not the word", "a&q=" + std::string(2 * kSearchTextLimit, 'e'), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Catalog().answer({200, kNoHits});
    auto page = App().get("/search?q=" + row.q);
    EXPECT_EQ(Catalog().calls().size(), row.taken ? 1u : 0u);
    Catalog().answer({200, kNoHits});
    auto api = App().get("/api/v1/search?q=" + row.q);
    EXPECT_EQ(Catalog().calls().size(), row.taken ? 1u : 0u);
    if (row.taken) {
      EXPECT_EQ(page.status, 200u);
      EXPECT_EQ(api.status, 200u);
      continue;
    }
    EXPECT_EQ(page.status, 400u);
    EXPECT_TRUE(IsFailurePage(page.body, "Search text too long")) << page.body;
    EXPECT_NE(At(page.body, "longer than 256 bytes"), std::string::npos);
    EXPECT_EQ(api.status, 400u);
    // The API's problem details, with the error member today's clients read.
    EXPECT_EQ(api.header("Content-Type"), "application/problem+json");
    const auto problem = boost::json::parse(api.body).as_object();
    EXPECT_EQ(problem.at("status"), 400);
    EXPECT_EQ(problem.at("error"), controllers::kSearchTextTooLong);
    EXPECT_EQ(problem.at("detail"), controllers::kSearchTextTooLong);
  }
}

// Every facet value, sort, page size, page number and filter link repeats the text: with the
// longest text taken, in its longest escaped form, over an answer of many facet values, the
// page stays well under a megabyte.
TEST_F(SearchTextTest, TheLongestTextTakenGivesAPageUnderAMegabyte) {
  boost::json::array computing;
  for (int i = 0; i < 300; ++i) {
    auto unit = Resource("c" + std::to_string(i), "Unit " + std::to_string(i));
    unit["owner"] = "Owner " + std::to_string(i);
    unit["license"] = "Licence " + std::to_string(i % 30);
    computing.push_back(std::move(unit));
  }
  Catalog().answer({200, Json(boost::json::object{{"computing", computing},
                                                  {"data", boost::json::array{}},
                                                  {"datacenter", boost::json::array{}},
                                                  {"storage", boost::json::array{}}})});
  const std::string word = Repeated("é", kSearchTextLimit / 2);
  auto page =
      App().get("/search?q=" + query_escape(word) + "&owner=Owner+7&sort=name&per_page=10&page=2");
  ASSERT_EQ(page.status, 200u);
  std::size_t repeats = 0;
  for (auto at = page.body.find(query_escape(word)); at != std::string::npos;
       at = page.body.find(query_escape(word), at + 1))
    ++repeats;
  EXPECT_GT(repeats, 300u) << "a link for each owner at least";
  EXPECT_LT(page.body.size(), 1u << 20) << repeats << " repeats";
}

TEST_F(SearchTextTest, TextThatIsNotUtf8IsRepairedBeforeAnyUse) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Row {
    const char* what;
    std::string bytes, word;
  };
  const Row rows[] = {
      {"overlong", "\xC0\xAF", fffd + fffd},
      {"overlong of three bytes", "a\xE0\x80\xAF", "a" + fffd + fffd + fffd},
      {"lone continuation", "caf\xA9", "caf" + fffd},
      {"truncated", "caf\xC3", "caf" + fffd},
      {"truncated before a space", "\xE2\x82 x", fffd + " x"},
      {"surrogates in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", Repeated(fffd, 6)},
      {"well-formed", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  // "é" in a hit: a byte of the search can match a byte of it only when the search is repaired.
  const std::string cafe = Json(boost::json::object{
      {"data", boost::json::array{Resource("d1", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9")}},
      {"computing", boost::json::array{}},
      {"datacenter", boost::json::array{}},
      {"storage", boost::json::array{}}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string q = query_escape(row.bytes);
    Catalog().answer({200, cafe});
    auto api = App().get("/api/v1/search?q=" + q);
    ASSERT_EQ(api.status, 200u);
    std::error_code invalid;
    const auto answer = boost::json::parse(api.body, invalid);  // UTF-8 is checked
    ASSERT_FALSE(invalid) << invalid.message();
    EXPECT_EQ(answer.at("q").as_string(), row.word);
    auto page = App().get("/search?q=" + q);
    ASSERT_EQ(page.status, 200u);
    EXPECT_TRUE(IsUtf8(page.body)) << "no mark splits a character";
    EXPECT_NE(At(page.body, "value=\"" + row.word + "\""), std::string::npos);
    for (const auto& call : Catalog().calls())
      EXPECT_EQ(call.target, "/v1/search/byWord?word=" + query_escape(row.word));
  }
}

}  // namespace
}  // namespace browse_test
