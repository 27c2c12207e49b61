// The search result page over a scripted answer with known counts: facets, filters, sort,
// pages and marked words as the browser gets them, records with awkward IDs opened from the
// results, and adding a hit from the results.
#include "tests/integration/browse/fixture.hpp"
#include "tests/integration/browse/search_fixture.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

using ResultsTest = BrowseTest;

// The facet value link of the page, as the template writes it, with its count.
std::string FacetValue(std::string_view href, std::string_view label, int count,
                       bool chosen = false) {
  // Both texts go in as they stand, so callers pass them already escaped for HTML, with & in a
  // link written as &amp;. Link, label and count form one string, so a right count under another
  // label does not match. With chosen, aria-current="true" follows the link; without it the tag
  // must close right after the link, so a plain value does not match when the page marks it as
  // chosen.
  return "href=\"" + std::string(href) + (chosen ? "\" aria-current=\"true" : "") +
         "\"><span class=\"facet-label\">" + std::string(label) +
         "</span> <span class=\"facet-count text-body-secondary\">" + std::to_string(count) +
         "</span>";
}

// The catalog gives the same answer in every case, so each difference in hits and counts comes
// from the request's parameters alone. The expected links also settle where a click leads: an
// unchosen value adds itself to the filters, a chosen one takes itself out.
TEST_F(ResultsTest, FacetCountsDrillDownAndCombine) {
  struct Case {
    std::string target;
    std::vector<std::string> hits;
    std::vector<std::string> present;  // facet values with their counts, chips, headings
  };
  // With owner=UniA and license=GPL only c3 is left. The owner counts apply the licence alone: c2
  // and c3 are GPL, so UniA has 1 and UniB has 1. The licence counts apply the owner alone: c1 is
  // MIT and c3 is GPL, so MIT has 1. If a facet applied its own filter as well, UniB and MIT would
  // drop to 0.
  const std::vector<Case> cases = {
      {"/search?q=",
       {"/details/data/d1", "/details/data/d2", "/details/data/d3", "/details/computing/c1",
        "/details/computing/c2", "/details/computing/c3", "/details/storage/s1"},
       {FacetValue("/search?q=&amp;kind=data", "Data sets", 3),
        FacetValue("/search?q=&amp;kind=storage", "Storage offers", 1),
        FacetValue("/search?q=&amp;owner=UniA", "UniA", 2),
        FacetValue("/search?q=&amp;license=GPL", "GPL", 2),
        FacetValue("/search?q=&amp;dtype=csv", "csv", 2)}},
      // Counts of the other facets follow the filter; its own facet keeps the others' counts.
      {"/search?q=&kind=computing",
       {"/details/computing/c1", "/details/computing/c2", "/details/computing/c3"},
       {FacetValue("/search?q=", "Computing units", 3, true),
        FacetValue("/search?q=&amp;kind=computing&amp;kind=data", "Data sets", 3),
        FacetValue("/search?q=&amp;kind=computing&amp;owner=UniA", "UniA", 2),
        R"(aria-label="Remove filter Type: Computing units">Type: Computing units)",
        R"(<a class="small clear-filters" href="/search?q=">Clear all</a>)"}},
      // OR within a facet.
      {"/search?q=&kind=storage&kind=data",
       {"/details/data/d1", "/details/data/d2", "/details/data/d3", "/details/storage/s1"},
       {R"(<span class="result-range">1–4</span> of <span class="result-total">4</span> resources)"}},
      // AND across facets.
      {"/search?q=&owner=UniA&license=GPL",
       {"/details/computing/c3"},
       {FacetValue("/search?q=&amp;license=GPL", "UniA", 1, true),
        FacetValue("/search?q=&amp;owner=UniA&amp;owner=UniB&amp;license=GPL", "UniB", 1),
        FacetValue("/search?q=&amp;owner=UniA&amp;license=GPL&amp;license=MIT", "MIT", 1)}},
      // Unknown parameters and values change nothing.
      {"/search?q=&kind=robot&owner=Nobody&colour=red&sort=upside",
       {"/details/data/d1", "/details/data/d2", "/details/data/d3", "/details/computing/c1",
        "/details/computing/c2", "/details/computing/c3", "/details/storage/s1"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Scripted before the request, because the catalog is asked while the page is being made.
    Catalog().answer({200, KnownFacetsAnswer()});
    auto page = App().get(c.target);
    ASSERT_EQ(page.status, 200u);
    // Compares whole lists, so an extra hit, a lost one or a changed order fails.
    EXPECT_EQ(HitLinks(page.body), c.hits);
    for (const auto& text : c.present) EXPECT_NE(At(page.body, text), std::string::npos) << text;
    // The same target for all cases: filters and sort are applied to the answer and are not passed
    // on to the catalog, and neither is an unknown parameter such as colour.
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/search/byWord?word="});
  }
}

TEST_F(ResultsTest, EachSortOrdersTheHits) {
  struct Case {
    std::string sort;
    std::vector<std::string> ids;
  };
  // By name the order runs across the kinds: Air quality, Aligner, Blaster, Cold store, Cruncher,
  // Ocean temperatures, Soil samples. By price it is 5, 10, 20, 30, where the 5 is the
  // bookingPrice of s1 and the others are the price of computing units. The data sets have neither
  // and come last, in the order of the answer.
  const std::vector<Case> cases = {
      {"", {"d1", "d2", "d3", "c1", "c2", "c3", "s1"}},
      {"&sort=name", {"d2", "c1", "c2", "s1", "c3", "d1", "d3"}},
      {"&sort=name_desc", {"d3", "d1", "c3", "s1", "c2", "c1", "d2"}},
      {"&sort=price", {"s1", "c2", "c3", "c1", "d1", "d2", "d3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    Catalog().answer({200, KnownFacetsAnswer()});
    auto page = App().get("/search?q=" + c.sort);
    std::vector<std::string> ids;
    // Keeps what follows the last slash, so /details/data/d1 becomes d1. This needs IDs without a
    // slash, which the known records have.
    for (const auto& link : HitLinks(page.body)) ids.push_back(link.substr(link.rfind('/') + 1));
    // A page that failed would show no hits, so the status needs no check of its own here.
    EXPECT_EQ(ids, c.ids);
  }
  Catalog().answer({200, KnownFacetsAnswer()});
  auto page = App().get("/search?q=&sort=name");
  // The sort in force stays a link, leading to itself, and carries the mark.
  EXPECT_NE(
      At(page.body,
         R"(<a class="fw-semibold" href="/search?q=&amp;sort=name" aria-current="true">Name A–Z</a>)"),
      std::string::npos);
}

// IDs and names count up from 1 in the order of the answer, so hit number k is dk and the first
// hit of a page can be worked out: page 3 at 20 per page starts at 2 * 20 + 1, which is d41. For n
// of 0 the list is empty.
std::string ManyDataSets(int n) {
  boost::json::array data;
  for (int i = 1; i <= n; ++i)
    data.push_back(Resource("d" + std::to_string(i), "Set " + std::to_string(i)));
  return Json(boost::json::object{{"data", data}});
}

TEST_F(ResultsTest, PagesAreBounded) {
  struct Case {
    std::string query;
    std::string range;
    std::string first_hit;
    std::string current;  // the page link marked current
  };
  // At 20 per page 45 hits make pages of 20, 20 and 5. Page 4000 becomes page 3 and page -1
  // becomes page 1, and the marked link carries the corrected number, not the one asked for. A
  // per_page of 7 is not accepted: the page falls back to 20 and the links drop the parameter,
  // while 10 is accepted and kept in them. Page 1 is linked without a page parameter.
  const std::vector<Case> cases = {
      {"", "1–20", "d1", R"(<a class="page-link" href="/search?q=x" aria-current="page">1</a>)"},
      {"&page=2", "21–40", "d21", R"(href="/search?q=x&amp;page=2" aria-current="page">2</a>)"},
      {"&page=3", "41–45", "d41", R"(href="/search?q=x&amp;page=3" aria-current="page">3</a>)"},
      {"&page=4000", "41–45", "d41", R"(href="/search?q=x&amp;page=3" aria-current="page">3</a>)"},
      {"&page=-1", "1–20", "d1", R"(href="/search?q=x" aria-current="page">1</a>)"},
      {"&per_page=7", "1–20", "d1", R"(href="/search?q=x" aria-current="page">1</a>)"},
      {"&per_page=10&page=2", "11–20", "d11",
       R"(href="/search?q=x&amp;per_page=10&amp;page=2" aria-current="page">2</a>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    Catalog().answer({200, ManyDataSets(45)});
    auto page = App().get("/search?q=x" + c.query);
    ASSERT_EQ(page.status, 200u);
    EXPECT_NE(At(page.body, "<span class=\"result-range\">" + c.range +
                                "</span> of <span class=\"result-total\">45</span> resources"),
              std::string::npos);
    auto links = HitLinks(page.body);
    // Calling front() on an empty vector is undefined, so the test stops here if the page has no
    // hits.
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.front(), "/details/data/" + c.first_hit);
    EXPECT_NE(At(page.body, c.current), std::string::npos);
    // Neither page nor per_page reaches the catalog: it sends all 45 records, and the page shows
    // its share of them.
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/search/byWord?word=x"});
  }
  Catalog().answer({200, ManyDataSets(45)});
  auto first = App().get("/search?q=x");
  // Links that would lead nowhere from page 1 are left out, not just disabled, while Last names
  // the bounded last page.
  EXPECT_EQ(At(first.body, ">First</a>"), std::string::npos);
  EXPECT_EQ(At(first.body, ">Previous</a>"), std::string::npos);
  EXPECT_NE(At(first.body, R"(<a class="page-link" href="/search?q=x&amp;page=3">Last</a>)"),
            std::string::npos);
}

TEST_F(ResultsTest, TheWordIsInTheTitleTheBoxAndMarkedInTheHits) {
  // The first title holds the characters that HTML must escape, and the second record carries
  // markup in its description. The catalog sends both records for either word, as the script does
  // no searching of its own.
  boost::json::object result{
      {"data",
       boost::json::array{Resource("d1", "Fish <&> chips"),
                          WithFields(Resource("d2", "Sea temperatures"),
                                     {{"short_description", "<b>Sea</b> surface temperature"}})}}};
  struct Case {
    std::string target;
    std::vector<std::string> present;
  };
  // The first word decodes to <&>, so it has to be escaped in the title, in the box and inside the
  // mark. The second is marked as two words, whatever their case and also at the start of a longer
  // word, and the record keeps its own spelling: SEA marks Sea, and temp marks the front of
  // temperatures.
  const std::vector<Case> cases = {
      {"/search?q=%3C%26%3E",
       {"<title>\"&lt;&amp;&gt;\" · Search · zuscout</title>", R"(name="q" value="&lt;&amp;&gt;")",
        "Fish <mark>&lt;&amp;&gt;</mark> chips"}},
      {"/search?q=SEA+temp",
       {"<title>\"SEA temp\" · Search · zuscout</title>",
        "<mark>Sea</mark> <mark>temp</mark>eratures",
        "&lt;b&gt;<mark>Sea</mark>&lt;/b&gt; surface <mark>temp</mark>erature"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Catalog().answer({200, Json(result)});
    auto page = App().get(c.target);
    ASSERT_EQ(page.status, 200u);
    for (const auto& text : c.present) EXPECT_NE(At(page.body, text), std::string::npos) << text;
    // Markup from a record must arrive as text in every case, also where marks are put around
    // parts of it.
    EXPECT_EQ(At(page.body, "<b>"), std::string::npos);
  }
  Catalog().answer({200, Json(result)});
  EXPECT_NE(At(App().get("/search").body, "<title>Search · zuscout</title>"), std::string::npos);
}

TEST_F(ResultsTest, RecordsWithAwkwardIdsOpenFromTheResults) {
  // Each ID would change its meaning in a path if left as it is: the slash would split it, the
  // percent sign would start an escape, and the plus could be read as a space. The two bytes at
  // the end of the fourth are é in UTF-8.
  const std::vector<std::string> ids = {"two words", "a+b", "x/y", "caf\xc3\xa9", "50%"};
  boost::json::array data;
  for (const auto& id : ids) data.push_back(Resource(id, "Record " + id));
  Catalog().answer({200, Json(boost::json::object{{"data", data}})});
  auto page = App().get("/search?q=");
  // Matches ids by position, so both lists have to be changed together.
  const std::vector<std::string> escaped = {"two%20words", "a%2Bb", "x%2Fy", "caf%C3%A9", "50%25"};
  const auto links = HitLinks(page.body);
  // The loop reads links by the index of ids, so the sizes must agree before it starts.
  ASSERT_EQ(links.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(links[i], "/details/data/" + escaped[i]);
    Catalog().answer({200, Json(Resource(ids[i], "Record " + ids[i]))});
    // Follows the link just as the results page wrote it, so escaping there and decoding here are
    // tested as a pair.
    auto details = App().get(links[i]);
    EXPECT_EQ(details.status, 200u);
    EXPECT_NE(At(details.body, "Record " + ids[i]), std::string::npos);
    // The catalog is asked for the ID itself, whole.
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/data/" + escaped[i]});
  }
}

// A request with the session cookie of an earlier answer.
platform::http::client_response WithCookie(std::string method, std::string_view target,
                                           const std::string& cookie, std::string body = "") {
  platform::http::client_request request;
  request.method = std::move(method);
  request.url = App().url(target);
  // Only the name and value go back, as a browser would send them: everything from the first
  // semicolon on is attributes. Without a semicolon find gives npos and the whole text is kept.
  request.headers = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
  // An empty body leaves out the content type and has_body, which is what the GET requests need.
  if (!body.empty()) {
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = std::move(body);
    request.has_body = true;
  }
  return test_support::exchange(request);
}

TEST_F(ResultsTest, AddingFromTheResultsReturnsThereWithAMessageShownOnce) {
  const std::string back = "/search?q=argo&sort=name&page=2";
  Catalog().answer({200, "{}"});
  // The catalog's answer is an empty object, so the name in the message can only come from the
  // form. The return address decodes to the value of back.
  auto added = App().post_form(
      "/details/data/argo%2F1",
      "return_to=%2Fsearch%3Fq%3Dargo%26sort%3Dname%26page%3D2&name=Argo+%3CFloat%3E");
  // After a 303 the browser fetches the new address with GET, so reloading the results does not
  // add the record again.
  EXPECT_EQ(added.status, 303u);
  // Back at the hit added.
  EXPECT_EQ(added.header("Location"), back + "#hit-data-argo/1");
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"POST /v1/workspace/?id=argo%2F1&rtype=data"});
  const std::string cookie = added.header("Set-Cookie");
  ASSERT_FALSE(cookie.empty());

  Catalog().answer({200, KnownFacetsAnswer()});
  // The message is kept with the session, so it is found through the cookie and not through
  // anything in the address.
  auto shown = WithCookie("GET", back, cookie);
  EXPECT_NE(
      At(shown.body,
         R"(<div class="alert alert-success notice" role="status">Added to the shared workspace: <a href="/details/data/argo%2F1">Argo &lt;Float&gt;</a>.</div>)"),
      std::string::npos);
  Catalog().answer({200, KnownFacetsAnswer()});
  // The same request with the same cookie: showing the message once has used it up.
  EXPECT_EQ(At(WithCookie("GET", back, cookie).body, "notice"), std::string::npos);

  // A failure returns too, with the error.
  Catalog().answer({500, "boom"});
  // Reuses the earlier cookie, so the session has to outlive the message it carried.
  auto failed = WithCookie("POST", "/details/storage/s1", cookie, "return_to=%2Fsearch%3Fq%3D");
  EXPECT_EQ(failed.status, 303u);
  EXPECT_EQ(failed.header("Location"), "/search?q=#hit-storage-s1");
  Catalog().answer({200, KnownFacetsAnswer()});
  EXPECT_NE(
      At(WithCookie("GET", "/search?q=", cookie).body,
         R"(<div class="alert alert-danger notice" role="alert">The catalog could not add this resource)"),
      std::string::npos);
  // The only warning expected in the whole test, so the successful add logs none.
  EXPECT_EQ(App().take_warnings(), std::vector<std::string>{"500 Internal Server Error"});
}

TEST_F(ResultsTest, OnlyALocalPathIsReturnedTo) {
  // Decoded, these are a full address, a path with two slashes that browsers read as a host, the
  // same with a backslash that browsers treat as a slash, a word that is no absolute path, and a
  // path with a line break that would begin a new header. Each gives way to /workspace as a whole;
  // no part of it is kept.
  for (const char* away : {"https%3A%2F%2Fevil.example%2F", "%2F%2Fevil.example%2F",
                           "%2F%5Cevil.example", "search", "%2Fsearch%0D%0ASet-Cookie%3A+x%3Dy"}) {
    SCOPED_TRACE(away);
    Catalog().answer({200, "{}"});
    auto added = App().post_form("/details/data/d1", std::string("return_to=") + away);
    EXPECT_EQ(added.status, 303u);
    EXPECT_EQ(added.header("Location"), "/workspace");
  }
  // No return address: the workspace, and no session.
  Catalog().answer({200, "{}"});
  auto plain = App().post_form("/details/data/d1");
  EXPECT_EQ(plain.header("Location"), "/workspace");
  // Without a return address there is no results page to show a message on, so no cookie is set.
  EXPECT_EQ(plain.header("Set-Cookie"), "");
  // Reading the results never makes a session.
  Catalog().answer({200, KnownFacetsAnswer()});
  EXPECT_EQ(App().get("/search?q=").header("Set-Cookie"), "");
}

}  // namespace
}  // namespace browse_test
