// Pages in the reader's language: chosen by a link, the lang cookie or Accept-Language, with
// the page's lang attribute and a Vary that says what the choice read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/browse/fixture.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

// Asks the running portal for pages with chosen request headers and checks the language of each
// answer by its lang attribute, its translated words and its Vary header. Get and the post helper
// go straight to test_support::exchange on the portal's port, so each test decides exactly which
// cookies and headers are sent. Tests that need the catalog set its answer before they ask,
// because the portal and the catalog are shared by the whole program and SetUp clears the script.
class LanguageTest : public BrowseTest {
 protected:
  static platform::http::client_response Get(std::string_view target,
                                             platform::http::header_list headers) {
    return test_support::exchange(App().port(), "GET", target, std::move(headers));
  }
};

TEST_F(LanguageTest, AFailurePageInTheChosenLanguage) {
  // With the catalog down, /search answers 502, so each case gets a failure page whose title
  // differs by language.
  CatalogDown();
  struct ChoiceCase {
    std::string what;
    std::string target;
    platform::http::header_list headers;
    std::string lang;
    std::string title;
    std::string vary;  // with Accept-Encoding, which every compressible answer names
  };
  // A link's lang wins over the cookie, and the cookie over Accept-Language. Vary names only what
  // had to be read: neither header after a valid link choice, Cookie alone after a valid cookie,
  // both otherwise. In "de;q=0.3, fr-FR" the second entry has no q and so counts as 1, which puts
  // French first. lang=xx is passed over, so Vary names both headers again.
  const std::vector<ChoiceCase> cases{
      {"the browser's first choice",
       "/search?q=x",
       {{"Accept-Language", "de-CH, fr;q=0.8"}},
       "de",
       "Katalog nicht erreichbar",
       "Accept-Language, Cookie, Accept-Encoding"},
      {"by quality",
       "/search?q=x",
       {{"Accept-Language", "de;q=0.3, fr-FR"}},
       "fr",
       "Catalogue indisponible",
       "Accept-Language, Cookie, Accept-Encoding"},
      {"none offered",
       "/search?q=x",
       {{"Accept-Language", "es, it;q=0.5"}},
       "en",
       "Catalog unavailable",
       "Accept-Language, Cookie, Accept-Encoding"},
      {"no header",
       "/search?q=x",
       {},
       "en",
       "Catalog unavailable",
       "Accept-Language, Cookie, Accept-Encoding"},
      {"the cookie over the header",
       "/search?q=x",
       {{"Accept-Language", "de"}, {"Cookie", "a=1; lang=fr"}},
       "fr",
       "Catalogue indisponible",
       "Cookie, Accept-Encoding"},
      {"a link over both",
       "/search?q=x&lang=de",
       {{"Accept-Language", "fr"}, {"Cookie", "lang=fr"}},
       "de",
       "Katalog nicht erreichbar",
       "Accept-Encoding"},
      {"an unknown link choice",
       "/search?q=x&lang=xx",
       {{"Accept-Language", "fr"}},
       "fr",
       "Catalogue indisponible",
       "Accept-Language, Cookie, Accept-Encoding"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = Get(c.target, c.headers);
    EXPECT_EQ(page.status, 502u);
    EXPECT_NE(At(page.body, "<html lang=\"" + c.lang + "\">"), std::string::npos);
    EXPECT_TRUE(IsFailurePage(page.body, c.title)) << page.body;
    // Compared as a whole string, so the order of the names counts too.
    EXPECT_EQ(page.header("Vary"), c.vary);
  }
  App().take_warnings();
}

TEST_F(LanguageTest, FailuresBeforeARouteAndBeforeTheBodyToo) {
  // No route: the cycle's own 404; a cross-site form post, refused from its head.
  auto missing = Get("/no/such/page", {{"Accept-Language", "fr"}});
  EXPECT_EQ(missing.status, 404u);
  EXPECT_NE(At(missing.body, "<html lang=\"fr\">"), std::string::npos);
  EXPECT_TRUE(IsFailurePage(missing.body, "Page introuvable")) << missing.body;
  EXPECT_EQ(missing.header("Vary"), "Accept-Language, Cookie, Accept-Encoding");

  auto foreign = test_support::exchange(App().port(), "POST", "/logout",
                                        {{"Accept-Language", "de"},
                                         {"Origin", "https://elsewhere.example"},
                                         {"Content-Type", "application/x-www-form-urlencoded"}},
                                        "x=1");
  EXPECT_EQ(foreign.status, 403u);
  EXPECT_TRUE(IsFailurePage(foreign.body, "Nicht erlaubt")) << foreign.body;
  // The explanation is translated as well as the title. The umlaut is matched byte for byte, so
  // this source has to stay UTF-8.
  EXPECT_NE(At(foreign.body, "Änderungen werden nur von den eigenen Seiten"), std::string::npos);
}

// The language menu's form: the choice goes into the lang cookie, and the browser back to the
// page it came from, without a ?lang= that would outvote the choice.
TEST_F(LanguageTest, TheMenuKeepsTheChoiceAndGoesBackToThePage) {
  auto post = [](std::string body, platform::http::header_list more = {}) {
    more.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    return test_support::exchange(App().port(), "POST", "/language", std::move(more),
                                  std::move(body));
  };
  // next decodes to /map?x=1&lang=de. The redirect keeps x=1 and drops lang=de, which would
  // otherwise show German again right after French was chosen.
  auto chosen = post("lang=fr&next=%2Fmap%3Fx%3D1%26lang%3Dde");
  EXPECT_EQ(chosen.status, 303u);
  EXPECT_EQ(chosen.header("Location"), "/map?x=1");
  // rfind from position 0 tests for a prefix, so further attributes may follow. Max-Age is 365
  // days of 86400 seconds.
  EXPECT_EQ(chosen.header("Set-Cookie").rfind("lang=fr; Path=/; Max-Age=31536000", 0), 0u)
      << chosen.header("Set-Cookie");
  // A next that names another host is replaced by the front page, so the form cannot send a reader
  // off the site.
  EXPECT_EQ(post("lang=de&next=https%3A%2F%2Fevil.example%2F").header("Location"), "/");

  // A refused choice sets no lang cookie, and the error page itself falls back to Accept-Language,
  // here German.
  auto unknown = post("lang=xx&next=%2Fmap", {{"Accept-Language", "de"}});
  EXPECT_EQ(unknown.status, 400u);
  EXPECT_TRUE(IsFailurePage(unknown.body, "Unbekannte Sprache")) << unknown.body;
  EXPECT_EQ(unknown.header("Set-Cookie").find("lang="), std::string::npos);

  auto foreign = post("lang=fr&next=%2F", {{"Origin", "https://elsewhere.example"}});
  EXPECT_EQ(foreign.status, 403u);
  EXPECT_EQ(foreign.header("Set-Cookie").find("lang="), std::string::npos);

  // The page in the cookie's language names itself in each language for search engines.
  auto page = Get("/map?x=1&lang=de", {{"Cookie", "lang=fr"}});
  EXPECT_NE(At(page.body, "<html lang=\"de\">"), std::string::npos);
  // Each alternate link keeps x=1 and puts its own language in place of the lang=de that was asked
  // for.
  for (const std::string lang : {"en", "de", "fr"}) {
    EXPECT_NE(At(page.body, "hreflang=\"" + lang +
                                "\" href=\"http://127.0.0.1:8080/map?x=1&amp;lang=" + lang + "\">"),
              std::string::npos)
        << page.body;
  }
  // The x-default link carries no lang, which leaves the choice to the cookie or the browser.
  EXPECT_NE(At(page.body, "hreflang=\"x-default\" href=\"http://127.0.0.1:8080/map?x=1\">"),
            std::string::npos);
  // The form's next still holds lang=de; it is the answer to the post that removes it.
  EXPECT_NE(At(page.body, "<input type=\"hidden\" name=\"next\" value=\"/map?x=1&amp;lang=de\">"),
            std::string::npos);
  EXPECT_NE(At(page.body, "lang=\"de\" aria-current=\"true\">Deutsch</button>"), std::string::npos);
  App().take_warnings();
}

// The editor's texts of each language, for its scripts, from the same catalogs.
TEST_F(LanguageTest, TheEditorsTextsAreServedAsJson) {
  for (std::string lang : {"de", "fr"}) {
    auto texts = Get("/static/i18n/" + lang + ".json", {});
    EXPECT_EQ(texts.status, 200u) << lang;
    EXPECT_EQ(texts.header("Content-Type").rfind("application/json", 0), 0u) << lang;
    // Malformed JSON or a missing key throws, which fails the test. The object is held by value
    // because parse returns a temporary.
    const auto json = boost::json::parse(texts.body).as_object();
    EXPECT_EQ(json.at("lang").as_string(), lang);
    EXPECT_TRUE(json.at("texts").is_object());
  }
  // An unknown language is a 404, not a fallback to another language's texts.
  EXPECT_EQ(Get("/static/i18n/xx.json", {}).status, 404u);
}

// Naming Accept-Language in Vary here would make caches keep a separate copy of the same bytes for
// each reader's header.
TEST_F(LanguageTest, AnswersThatAreNoPagesDoNotVaryByLanguage) {
  Catalog().answer({200, Json(boost::json::object{{"data", boost::json::array{}}})});
  auto api = Get("/api/v1/search?q=x", {{"Accept-Language", "de"}});
  EXPECT_EQ(api.status, 200u);
  EXPECT_EQ(api.header("Vary").find("Accept-Language"), std::string::npos) << api.header("Vary");
  auto style = Get("/static/css/site.css", {{"Accept-Language", "de"}});
  EXPECT_EQ(style.status, 200u);
  EXPECT_EQ(style.header("Vary").find("Accept-Language"), std::string::npos);
}

}  // namespace
}  // namespace browse_test
