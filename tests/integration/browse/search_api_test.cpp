// The search API against the search page: for the same query over the same answer, the figures
// the page shows (hits, range, total, page, sort, facet counts, active filters) and the API's
// answer are the same.
#include <map>

#include "tests/integration/browse/fixture.hpp"
#include "tests/integration/browse/search_fixture.hpp"

namespace browse_test {
namespace {

using SearchApiTest = BrowseTest;

// 45 records over the four kinds, with names out of the catalog's order and facet values by
// turns; the computing units have 12 owners, more than a facet shows before "show all".
std::string LargeAnswer() {
  using boost::json::array;
  // There are 13 words and the step of 7 shares no factor with 13, so 13 records in a row get 13
  // different words. Record 1 takes word 7, Dune, and record 2 takes word 1, Atlas, so sorting by
  // name moves them. From record 14 on the words repeat, but the number at the end keeps each name
  // distinct.
  const std::vector<std::string> words = {"Kelp",   "Atlas",   "Moss", "Basalt", "Tide",
                                          "Cedar",  "Ridge",   "Dune", "Fjord",  "Ember",
                                          "Lagoon", "Glacier", "Heath"};
  const std::vector<std::string> dtypes = {"csv", "netcdf", "json"},
                                 licences = {"MIT", "GPL", "Apache"};
  auto record = [&](std::string_view prefix, int i, std::string_view kind) {
    return Resource(
        std::string(prefix) + std::to_string(i),
        words[(i * 7) % words.size()] + " " + std::string(kind) + " " + std::to_string(i));
  };
  array data, computing, datacenter, storage;
  // Every third data set is csv and every even one also has s3, so both hold for 6, 12 and 18: the
  // 3 hits expected for dtype=csv with protocol=s3.
  for (int i = 1; i <= 20; ++i) {
    auto r = record("d", i, "data");
    r["dtype"] = dtypes[i % 3];
    r["protocol"] = i % 2 ? array{"https"} : array{"https", "s3"};
    data.push_back(r);
  }
  // The owner letter wraps after 12: unit 1 is Lab B, unit 11 is Lab L, unit 12 is Lab A and unit
  // 13 is Lab B again. Unit 12 is also MIT, as 12 % 3 is 0, which makes it the single hit for Lab
  // A with MIT.
  for (int i = 1; i <= 13; ++i) {
    auto r = record("c", i, "unit");
    r["owner"] = "Lab " + std::string(1, static_cast<char>('A' + i % 12));
    r["license"] = licences[i % 3];
    r["price"] = (i * 37) % 100;
    // Units 4, 8 and 12 have GPUs. The others state 0 instead of leaving the field out, so the
    // filter has to look at the number and not just at the field being there.
    r["execution_requirements"] = {{"gpus", i % 4 == 0 ? 2 : 0}};
    computing.push_back(r);
  }
  // Data centers 1, 3 and 5 carry a gpu list and the other two have no such field. With the three
  // computing units that makes the 6 hits for gpu=yes. They also share the owners Lab A and Lab B
  // with the computing units, so one owner spans two kinds.
  for (int i = 1; i <= 5; ++i) {
    auto r = record("dc", i, "hall");
    r["owner"] = i % 2 ? "Lab A" : "Lab B";
    r["bookingPrice"] = i * 1000;
    if (i % 2) r["gpu"] = array{{{"model", "H100"}}};
    datacenter.push_back(r);
  }
  for (int i = 1; i <= 7; ++i) {
    auto r = record("s", i, "store");
    r["DCacronym"] = "DC" + std::to_string(i % 3);
    r["bookingPrice"] = (i * 11) % 50;
    storage.push_back(r);
  }
  return Json(boost::json::object{
      {"data", data}, {"computing", computing}, {"datacenter", datacenter}, {"storage", storage}});
}

// The count is text, since that is how it is read off the page; the API's number is turned into
// text to match. The defaulted comparison covers every field, so a field added here has to be
// filled on both sides.
struct FacetEntry {
  std::string label, count;
  bool active = false;
  bool operator==(const FacetEntry&) const = default;
};

// What a result page tells a reader, or the same read from the API's answer.
struct Figures {
  // The order of hits counts in the comparison, and so does that of the entries in a facet and of
  // the chips. The order of the facets does not, because the map sorts them by key.
  std::vector<std::string> hits;  // details paths in order
  std::string range, total;       // "21–40", "45"; empty when nothing matches
  std::string page, pages, per_page, sort;
  std::map<std::string, std::vector<FacetEntry>> facets;
  std::vector<std::string> chips;  // "Owner: Lab A"
  bool operator==(const Figures&) const = default;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside Figures. It makes a
// failed comparison readable; an active facet value gets a star after its count.
void PrintTo(const Figures& f, std::ostream* os) {
  *os << "hits " << ::testing::PrintToString(f.hits) << " range " << f.range << " total " << f.total
      << " page " << f.page << "/" << f.pages << " per page " << f.per_page << " sort " << f.sort
      << " chips " << ::testing::PrintToString(f.chips) << " facets";
  for (const auto& [key, entries] : f.facets) {
    *os << " " << key << ":";
    for (const auto& e : entries) *os << " " << e.label << "=" << e.count << (e.active ? "*" : "");
  }
}

// The text between open and close after from, and where close ends; empty and npos when open
// does not follow.
std::pair<std::string, std::size_t> Between(const std::string& body, std::size_t from,
                                            std::string_view open, std::string_view close) {
  // A from of npos finds nothing and gives the same result as an open that is absent, so callers
  // can pass the result of a find unchecked. When open is found, close is expected to follow it.
  const auto start = body.find(open, from);
  if (start == std::string::npos) return {"", std::string::npos};
  const auto begin = start + open.size();
  const auto end = body.find(close, begin);
  return {body.substr(begin, end - begin), end + close.size()};
}

// The page a pager link leads to: its page parameter comes last.
std::string PageOf(const std::string& href) { return href.substr(href.rfind("page=") + 5); }

Figures FromPage(const std::string& body) {
  Figures f;
  f.hits = HitLinks(body);
  f.range = Between(body, 0, "<span class=\"result-range\">", "</span>").first;
  f.total = Between(body, 0, "<span class=\"result-total\">", "</span>").first;
  // Without a pager there is one page; on the last page the pager has no "Last".
  const auto pager_at = body.find("aria-label=\"Result pages\"");
  // Cut down to the pager so that marks and links elsewhere on the page cannot be taken for its
  // own.
  const std::string pager = pager_at == std::string::npos
                                ? ""
                                : body.substr(pager_at, body.find("</nav>", pager_at) - pager_at);
  f.page = pager.empty() ? "1" : Between(pager, 0, "aria-current=\"page\">", "</a>").first;
  const auto last = pager.find("\">Last</a>");
  // The cut ends just before the quote that closes the link, so the link's last characters are the
  // page number: from a link ending in per_page=10&amp;page=5 PageOf takes 5, as it looks for the
  // last page= and not the first.
  f.pages = last == std::string::npos ? f.page : PageOf(pager.substr(0, last));
  // Facet values, sorts and page sizes all mark the current choice with the same attribute, so the
  // search starts at the label of the group wanted and takes the first mark after it.
  f.per_page =
      Between(body, body.find("aria-label=\"Hits per page\""), "aria-current=\"true\">", "</a>")
          .first;
  f.sort = Between(body, body.find("aria-label=\"Sort\""), "aria-current=\"true\">", "</a>").first;
  const std::string facet_open = "<div class=\"facet mb-3\" id=\"facet-";
  for (auto at = body.find(facet_open); at != std::string::npos;) {
    const auto next = body.find(facet_open, at + 1);
    // A facet's block runs up to the next facet, and the last one up to the end of the section, so
    // each link is counted for the facet it stands in.
    const auto end = next == std::string::npos ? body.find("</section>", at) : next;
    const std::string block = body.substr(at, end - at);
    auto& entries = f.facets[Between(block, 0, "id=\"facet-", "\"").first];
    // The opening text stops before the closing quote of the class, so it finds plain and chosen
    // links alike; what follows it then tells them apart.
    const std::string_view link_open = "<a class=\"facet-link", chosen = " chosen\"";
    for (auto link = block.find(link_open); link != std::string::npos;
         link = block.find(link_open, link + 1)) {
      FacetEntry e;
      e.active = block.compare(link + link_open.size(), chosen.size(), chosen) == 0;
      e.label = Between(block, link, "<span class=\"facet-label\">", "</span>").first;
      e.count =
          Between(block, link, "<span class=\"facet-count text-body-secondary\">", "</span>").first;
      entries.push_back(e);
    }
    // After the last facet next is npos, which ends the loop.
    at = next;
  }
  // Each round goes on from where the last chip's text ended, and npos from Between ends the loop.
  for (auto chip = Between(body, 0, "aria-label=\"Remove filter ", "\"");
       chip.second != std::string::npos;
       chip = Between(body, chip.second, "aria-label=\"Remove filter ", "\""))
    f.chips.push_back(chip.first);
  return f;
}

// Turned into text because the page's figures are text. The API must send a whole number here, not
// a string.
std::string Number(const boost::json::value& v) { return std::to_string(v.as_int64()); }

std::string Text(const boost::json::value& v) { return std::string(v.as_string()); }

Figures FromApi(const boost::json::value& answer) {
  // The API names the sort by its code and the page by its label. The lookup uses at, so a code
  // without a label here throws and fails the test instead of comparing as empty.
  static const std::map<std::string, std::string> sort_labels = {{"relevance", "Relevance"},
                                                                 {"name", "Name A–Z"},
                                                                 {"name_desc", "Name Z–A"},
                                                                 {"price", "Price low–high"}};
  Figures f;
  for (const auto& hit : answer.at("hits").as_array()) f.hits.push_back(Text(hit.at("path")));
  const auto& paging = answer.at("paging");
  // With no hits both stay empty, as the page then shows no range or total to read.
  if (paging.at("total").as_int64() > 0) {
    f.range = Number(paging.at("first")) + "–" + Number(paging.at("last"));
    f.total = Number(paging.at("total"));
  }
  f.page = Number(paging.at("page"));
  f.pages = Number(paging.at("pages"));
  f.per_page = Number(paging.at("per_page"));
  f.sort = sort_labels.at(Text(answer.at("sort")));
  const auto& facets = answer.at("facets").as_object();
  for (const auto& [key, facet] : facets)
    for (const auto& v : facet.at("values").as_array())
      f.facets[key].push_back(
          {Text(v.at("label")), Number(v.at("count")), v.at("active").as_bool()});
  // The API lists only the chosen values, while a chip shows labels, so each value is looked up
  // among its facet's values: a filter on the owner Lab A becomes "Owner: Lab A". A chosen value
  // that its facet does not list yields no chip, and the comparison with the page then shows the
  // difference.
  for (const auto& [key, values] : answer.at("filters").as_object()) {
    const auto& facet = facets.at(key);
    for (const auto& chosen : values.as_array())
      for (const auto& v : facet.at("values").as_array())
        if (v.at("value") == chosen)
          f.chips.push_back(Text(facet.at("label")) + ": " + Text(v.at("label")));
  }
  return f;
}

TEST_F(SearchApiTest, TheApiShowsTheFiguresOfTheSearchPage) {
  struct Case {
    std::string query;
    std::string page, per_page, total;  // as both must show them
    std::size_t filters;
  };
  // These figures are stated outright because comparing page and API alone would pass if both were
  // wrong in the same way. Two kinds and gpu make 3 filters. The unknown colour and the datacenter
  // DC9, which no record has, count for none, so storage keeps its 7 hits and 1 filter. The
  // longest page number is beyond 64 bits and still ends at page 3.
  const std::vector<Case> cases = {
      {"", "1", "20", "45", 0},
      {"&kind=computing&kind=datacenter&gpu=yes", "1", "20", "6", 3},
      {"&owner=Lab+A&license=MIT", "1", "20", "1", 2},
      {"&sort=name", "1", "20", "45", 0},
      {"&per_page=10&page=2", "2", "10", "45", 0},
      {"&page=99", "3", "20", "45", 0},
      {"&page=99999999999999999999", "3", "20", "45", 0},
      {"&per_page=7", "1", "20", "45", 0},
      {"&kind=data&dtype=csv&protocol=s3&sort=name_desc&per_page=10", "1", "10", "3", 3},
      {"&kind=storage&sort=price&colour=red&datacenter=DC9", "1", "20", "7", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const std::string query = "?q=sea+ice" + c.query;
    // Scripted once for two requests: the page and the API must both be served from it.
    Catalog().answer({200, LargeAnswer()});
    auto page = App().get("/search" + query);
    ASSERT_EQ(page.status, 200u);
    auto answer = App().get("/api/v1/search" + query);
    ASSERT_EQ(answer.status, 200u);
    // Each asked the catalog once, with the same word.
    EXPECT_EQ(CallTargets(), (std::vector<std::string>{"GET /v1/search/byWord?word=sea+ice",
                                                       "GET /v1/search/byWord?word=sea+ice"}));
    // Read once and used for both the comparison and the stated figures, so checking the page
    // against the table covers the API as well.
    const Figures shown = FromPage(page.body);
    EXPECT_EQ(FromApi(boost::json::parse(answer.body)), shown);
    EXPECT_EQ(shown.page, c.page);
    EXPECT_EQ(shown.per_page, c.per_page);
    EXPECT_EQ(shown.total, c.total);
    EXPECT_EQ(shown.chips.size(), c.filters);
    // Two empty readings would be equal, so these two checks make sure there was something to
    // compare.
    EXPECT_FALSE(shown.hits.empty());
    EXPECT_FALSE(shown.facets.empty());
  }
}

TEST_F(SearchApiTest, PagesAreLinkedInTheBodyAndTheLinkHeader) {
  // The links are absolute. This is also the link to page 1, which carries no page parameter.
  const std::string api = "http://127.0.0.1:8080/api/v1/search?q=sea+ice&per_page=10";
  struct Case {
    std::string page;
    std::vector<std::pair<std::string, std::string>> links;  // rel, page ("" for the first)
  };
  // 45 hits at 10 per page make 5 pages. There is no prev on page 1 and no next on page 5, and a
  // number too large for any integer type is treated as page 5, so its prev is 4. The order of the
  // links here is the order expected in the header.
  const std::vector<Case> cases{
      {"1", {{"first", ""}, {"next", "2"}, {"last", "5"}}},
      {"3", {{"first", ""}, {"prev", "2"}, {"next", "4"}, {"last", "5"}}},
      {"5", {{"first", ""}, {"prev", "4"}, {"last", "5"}}},
      {"999999999999999999999999", {{"first", ""}, {"prev", "4"}, {"last", "5"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Catalog().answer({200, LargeAnswer()});
    auto answer = App().get("/api/v1/search?q=sea+ice&per_page=10&page=" + c.page);
    ASSERT_EQ(answer.status, 200u);
    boost::json::object body_links;
    std::string header;
    for (const auto& [rel, page] : c.links) {
      const std::string url = api + (page.empty() || page == "1" ? "" : "&page=" + page);
      // The body spells the name out as previous, while the header uses prev, the registered link
      // relation.
      body_links[rel == "prev" ? "previous" : rel] = url;
      // Builds one header value with all links, each as an address in angle brackets followed by
      // its rel, joined by a comma and a space.
      header += (header.empty() ? "<" : ", <") + url + ">; rel=\"" + rel + "\"";
    }
    // JSON objects compare without regard to the order of their keys, but an extra link fails. The
    // header is compared as text, so there the order counts too.
    EXPECT_EQ(boost::json::parse(answer.body).at("links"), boost::json::value(body_links));
    EXPECT_EQ(answer.header("Link"), header);
  }
}

}  // namespace
}  // namespace browse_test
