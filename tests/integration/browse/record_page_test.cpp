// What a record page links to and leaves out: data sets named as inputs and outputs, the
// datacenter of a storage offer, a data set's location, the way back to the results, and the
// page's description and canonical address.
#include "tests/integration/browse/fixture.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

using RecordPageTest = BrowseTest;

// Five entries, four of them distinct: data-a stands in both lists, and ids are mixed with plain
// format names. The overlap lets the tests tell one look-up of distinct entries from a look-up per
// list.
boost::json::object Unit() {
  auto unit = Resource("c1", "Forecaster");
  unit["Dinputs"] = boost::json::array{"data-a", "fastq", "data-b"};
  unit["Doutputs"] = boost::json::array{"data-a", "netcdf"};
  return unit;
}

// Decoded, the target ends in [data-a fastq data-b netcdf]: inputs first, then the outputs not yet
// named. It has to follow the lists in Unit(); reorder or add an entry there and the scripted
// answer no longer matches the request. The format names are asked for too, as only the answer
// shows which entries are data sets.
constexpr const char* kLookup = "/v1/data/multi/%5Bdata-a%20fastq%20data-b%20netcdf%5D";

TEST_F(RecordPageTest, InputsAndOutputsThatAreDataSetsLinkToThem) {
  // The angle brackets are there to be escaped: the link text has to arrive as Argo
  // &lt;floats&gt;.
  auto named = Resource("data-a", "Argo <floats>");
  // With no name in the record, the link falls back to the ID as its text.
  boost::json::object unnamed{{"ID", "data-b"}};
  AnswerByTarget({{"/v1/computing/c1", {200, Json(Unit())}},
                  {kLookup, {200, Json(boost::json::array{named, unnamed})}}});
  auto page = App().get("/details/computing/c1");
  ASSERT_EQ(page.status, 200u);
  // One look-up for every distinct entry, in order.
  EXPECT_EQ(CallTargets(),
            (std::vector<std::string>{"GET /v1/computing/c1", std::string("GET ") + kLookup}));
  // The two headings' offsets divide the body, so the checks below can tell a link among the
  // inputs from the same link among the outputs.
  const auto inputs = At(page.body, "<h3 class=\"h6\">Inputs</h3>");
  const auto outputs = At(page.body, "<h3 class=\"h6\">Outputs</h3>");
  ASSERT_NE(inputs, std::string::npos);
  ASSERT_NE(outputs, std::string::npos);
  const std::string argo = "<a href=\"/details/data/data-a\">Argo &lt;floats&gt;</a>";
  // Searching from the heading and from the start must give the same offset, which rules out such
  // a link above the Inputs heading. With the next two checks, the first link lies between the
  // headings and another follows the second heading.
  EXPECT_EQ(page.body.find(argo, inputs), page.body.find(argo)) << "first among the inputs";
  EXPECT_LT(page.body.find(argo), outputs);
  EXPECT_NE(page.body.find(argo, outputs), std::string::npos) << "and again among the outputs";
  EXPECT_NE(At(page.body, "<a href=\"/details/data/data-b\">data-b</a>"), std::string::npos);
  for (const char* format : {"<code>fastq</code>", "<code>netcdf</code>"})
    EXPECT_NE(At(page.body, format), std::string::npos) << format;
  EXPECT_TRUE(App().take_texts().empty());
}

TEST_F(RecordPageTest, AFailedLookUpLeavesInputsAndOutputsPlain) {
  // The record itself is answered and only the look-up fails, so the page must still come with
  // status 200, its entries shown as code instead of links.
  AnswerByTarget({{"/v1/computing/c1", {200, Json(Unit())}}, {kLookup, {500, "boom"}}});
  auto page = App().get("/details/computing/c1");
  ASSERT_EQ(page.status, 200u);
  EXPECT_EQ(At(page.body, "href=\"/details/data/"), std::string::npos);
  for (const char* entry : {"<code>data-a</code>", "<code>data-b</code>", "<code>fastq</code>"})
    EXPECT_NE(At(page.body, entry), std::string::npos) << entry;
}

TEST_F(RecordPageTest, AUnitWithoutInputsOrOutputsMakesNoLookUp) {
  // The comparison is with the whole list of calls, so a look-up with an empty list of ids would
  // fail here as well.
  AnswerByTarget({{"/v1/computing/c1", {200, Json(Resource("c1", "Lone"))}}});
  ASSERT_EQ(App().get("/details/computing/c1").status, 200u);
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/computing/c1"});
}

// One search for the acronym ties a storage offer and its datacenter: the offer links to the
// datacenter when exactly one has that acronym, and the datacenter lists the offers naming it.
TEST_F(RecordPageTest, AStorageOfferAndItsDatacenterLinkEachOther) {
  auto storage = Resource("s1", "Scratch");
  // The ampersand and the space make the acronym change form by place: N%26C+H in the search
  // query, N&amp;C H in the page.
  storage["DCacronym"] = "N&C H";
  // This acronym is only the beginning of the other one. The search answer holds this offer in
  // each case, so the datacenter page has to compare whole acronyms to keep s2 off its list.
  auto other = Resource("s2", "Other");
  other["DCacronym"] = "N&C";
  auto site = Resource("dc1", "North & Centre Hall");
  site["acronym"] = "N&C H";
  auto namesake = Resource("dc2", "Namesake");
  namesake["acronym"] = "N&C H";
  const std::string search = "/v1/search/byWord?word=N%26C+H";
  const auto answer = [&](boost::json::array datacenters) {
    return Json(boost::json::object{{"datacenter", std::move(datacenters)},
                                    {"storage", boost::json::array{storage, other}}});
  };
  struct Case {
    std::string what, path;
    boost::json::array datacenters;
    std::string shown, hidden;
  };
  // In the first case dc3 comes back from the search without the acronym, leaving dc1 as the
  // single match, which is linked. In the second, dc1 and dc2 both match, so the acronym stays
  // plain text and no datacenter is linked. The third goes the other way, from the datacenter to
  // its offers.
  const std::vector<Case> cases{
      {"one datacenter of the acronym",
       "/details/storage/s1",
       {site, Resource("dc3", "Else")},
       "<a href=\"/details/datacenter/dc1\">North &amp; Centre Hall</a> (N&amp;C H)",
       "dc2"},
      {"two of them",
       "/details/storage/s1",
       {site, namesake},
       "<dd>N&amp;C H</dd>",
       "/details/datacenter/"},
      {"the datacenter's offers",
       "/details/datacenter/dc1",
       {site},
       "<li><a href=\"/details/storage/s1\">Scratch</a></li>",
       "/details/storage/s2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerByTarget({{"/v1/storage/s1", {200, Json(storage)}},
                    {"/v1/datacenter/dc1", {200, Json(site)}},
                    {search, {200, answer(c.datacenters)}}});
    auto page = App().get(c.path);
    ASSERT_EQ(page.status, 200u);
    EXPECT_NE(At(page.body, c.shown), std::string::npos) << page.body;
    EXPECT_EQ(At(page.body, c.hidden), std::string::npos);
    // The search comes last because its word is taken from the record, which has to be fetched
    // first.
    EXPECT_EQ(CallTargets().back(), "GET " + search);
  }
}

TEST_F(RecordPageTest, WebLocationsAreLinks) {
  struct Case {
    std::string location;
    std::string shown;
  };
  // Only the https address becomes a link. The bucket address and the javascript: one are shown as
  // code; as the target of a link, the latter would run the catalog's text as script when clicked.
  const std::vector<Case> cases{
      {"https://data.example/sst",
       "<a class=\"text-break\" href=\"https://data.example/sst\" rel=\"noopener noreferrer\">"},
      {"s3://sst-archive/daily/", "<code class=\"text-break\">s3://sst-archive/daily/</code>"},
      {"javascript:alert(1)", "<code class=\"text-break\">javascript:alert(1)</code>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    auto data = Resource("d1", "Sea");
    data["location"] = c.location;
    AnswerByTarget({{"/v1/data/d1", {200, Json(data)}}});
    auto shown = App().get("/details/data/d1");
    EXPECT_NE(At(shown.body, c.shown), std::string::npos) << shown.body;
  }
}

TEST_F(RecordPageTest, EmptyFieldsAreLeftOut) {
  boost::json::object bare{{"ID", "s1"}};
  AnswerByTarget({{"/v1/storage/s1", {200, Json(bare)}}});
  auto page = App().get("/details/storage/s1");
  ASSERT_EQ(page.status, 200u);
  // The angle brackets tie a label to an element's whole text, so the same word inside a sentence
  // does not count. The bare units catch a row that lost its number but kept its unit.
  for (const char* absent :
       {">Size<", ">Booking price<", ">Redundancy<", ">Throughput<", "GiB", "€", ">Datacenter<"})
    EXPECT_EQ(At(page.body, absent), std::string::npos) << absent;
  // A flag has no empty form: false is "No".
  EXPECT_NE(At(page.body, "<dt class=\"col-sm-4\">Encrypted</dt><dd class=\"col-sm-8\">No</dd>"),
            std::string::npos);

  // A count of zero is treated like a missing one: the field is present here, and still no "0
  // cores" may show.
  boost::json::object idle{{"ID", "dc1"}, {"cpu", {{"cores", 0}}}};
  AnswerByTarget({{"/v1/datacenter/dc1", {200, Json(idle)}}});
  page = App().get("/details/datacenter/dc1");
  for (const char* absent : {"0 cores", ">Graphics processors<", ">Hosts<", ">Memory<"})
    EXPECT_EQ(At(page.body, absent), std::string::npos) << absent;
}

TEST_F(RecordPageTest, BackToResultsLeadsOnlyToThisSitesResults) {
  // The port is known only once the portal runs, so the referers of this host are put together
  // here.
  const std::string here = App().url("");  // http://127.0.0.1:<port>
  struct Case {
    std::string what;
    std::string query;    // of the record page
    std::string referer;  // empty: none sent
    std::string back;     // the link's target; empty: the plain catalog link
  };
  const std::vector<Case> cases{
      {"from parameter", "?from=%2Fsearch%3Fq%3Dsea%26page%3D2", "", "/search?q=sea&amp;page=2"},
      {"from wins over the referer", "?from=%2Fsearch%3Fq%3Da", here + "/search?q=b",
       "/search?q=a"},
      {"referer of this host", "", here + "/search/?q=sea&sort=name#top",
       "/search/?q=sea&amp;sort=name"},
      {"referer of another host", "", "http://evil.example/search?q=sea", ""},
      {"referer of the portal's own address", "", "http://127.0.0.1:8080/search?q=x",
       "/search?q=x"},
      {"referer of a longer host", "", "http://127.0.0.1:80800/search?q=x", ""},
      {"referer of another page", "", here + "/workspace", ""},
      {"from another host", "?from=%2F%2Fevil.example%2Fsearch", "", ""},
      {"from an absolute URL", "?from=https%3A%2F%2Fevil.example%2Fsearch%3Fq%3D", "", ""},
      {"from a look-alike path", "?from=%2Fsearchlight", "", ""},
      {"from with a backslash", "?from=%2Fsearch%3Fq%3D%5C%5Cevil", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerByTarget({{"/v1/data/d1", {200, Json(Resource("d1", "Sea"))}}});
    platform::http::client_request request;
    request.url = App().url("/details/data/d1" + c.query);
    // A case without a referer sends no such header at all, not an empty one.
    if (!c.referer.empty()) request.headers.emplace_back("Referer", c.referer);
    auto page = test_support::exchange(request);
    ASSERT_EQ(page.status, 200u);
    const std::string link = c.back.empty() ? "<a href=\"/search?q=\">Catalog</a>"
                                            : "<a href=\"" + c.back + "\">Back to results</a>";
    EXPECT_NE(At(page.body, link), std::string::npos) << link;
    // The plain catalog link alone would not show that the value was refused, so the other link
    // must be absent too.
    if (c.back.empty()) {
      EXPECT_EQ(At(page.body, "Back to results"), std::string::npos);
    }
  }
}

TEST_F(RecordPageTest, PagesCarryTheirDescriptionAndCanonicalAddress) {
  // The space in the ID has to stay encoded as %20 in the canonical address, and the quotes in the
  // name must not end the content attribute.
  auto data = Resource("a b", "Sea \"temps\"");
  AnswerByTarget({{"/v1/data/a%20b", {200, Json(data)}}});
  // The from parameter belongs to this visit only; the canonical address expected below is without
  // it.
  auto page = App().get("/details/data/a%20b?from=%2Fsearch%3Fq%3D");
  const auto head_end = At(page.body, "</head>");
  // A tag that is missing gives npos, the largest position, so this one comparison asks both that
  // the tag is there and that it stands inside the head.
  EXPECT_LT(At(page.body, "<meta name=\"description\" content=\"Sea &#34;temps&#34; in short\">"),
            head_end);
  EXPECT_LT(
      At(page.body, "<link rel=\"canonical\" href=\"http://127.0.0.1:8080/details/data/a%20b\">"),
      head_end);

  // With no short description in the record, the long one is used.
  boost::json::object long_only{{"ID", "d2"}, {"description", "Only a long text."}};
  AnswerByTarget({{"/v1/data/d2", {200, Json(long_only)}}});
  page = App().get("/details/data/d2");
  EXPECT_NE(At(page.body, "<meta name=\"description\" content=\"Only a long text.\">"),
            std::string::npos);

  // Search engines want a description on every page: a record without one is described by its
  // name, or as what it is.
  for (const auto& [record, description] : std::vector<std::pair<boost::json::object, std::string>>{
           {{{"ID", "d3"}, {"name", "Tides"}}, "Tides in the zuscout catalog."},
           {{{"ID", "d3"}}, "A resource in the zuscout catalog."}}) {
    AnswerByTarget({{"/v1/data/d3", {200, Json(record)}}});
    page = App().get("/details/data/d3");
    EXPECT_LT(At(page.body, "<meta name=\"description\" content=\"" + description + "\">"),
              At(page.body, "</head>"))
        << description;
  }
}

// The JSON-LD blocks of a page, as text.
std::vector<std::string> JsonLdBlocks(const std::string& body) {
  const std::string open = "<script type=\"application/ld+json\">";
  std::vector<std::string> blocks;
  // Each search resumes behind the opening tag just found, so the loop moves on even when a block
  // is empty.
  for (auto at = body.find(open); at != std::string::npos; at = body.find(open, at)) {
    at += open.size();
    // The block ends at the first closing tag, as it does for a browser. Catalog text that reached
    // the page with a raw </script> would therefore cut the JSON short, and parsing it would fail.
    blocks.push_back(body.substr(at, body.find("</script>", at) - at));
  }
  return blocks;
}

TEST_F(RecordPageTest, DataSetPagesDescribeTheirDatasetForSearchEngines) {
  // The name tries to close the script element and open another. The JSON has to carry it escaped,
  // and parsing must give back exactly this text.
  auto data = Resource("d1", "Sea </script><script>alert(1)</script>");
  data["description"] = "Temperatures & <b>salinity</b>.";
  data["dtype"] = "netcdf";
  data["location"] = "https://data.example/sea";
  AnswerByTarget({{"/v1/data/d1", {200, Json(data)}}});
  auto page = App().get("/details/data/d1");
  ASSERT_EQ(page.status, 200u);
  const auto blocks = JsonLdBlocks(page.body);
  ASSERT_EQ(blocks.size(), 1u) << page.body;
  boost::system::error_code ec;
  const auto ld = boost::json::parse(blocks[0], ec);
  ASSERT_FALSE(ec) << blocks[0];
  // The whole document is compared, so a surplus member fails as much as a missing one. The order
  // of members in an object does not matter, but that of array elements does: the kind comes first
  // among the keywords, then the format. As encodingFormat, netcdf turns into its media type.
  const boost::json::value want = {
      {"@context", "https://schema.org"},
      {"@type", "Dataset"},
      {"name", "Sea </script><script>alert(1)</script>"},
      {"description", "Temperatures & <b>salinity</b>."},
      {"identifier", "d1"},
      {"url", "http://127.0.0.1:8080/details/data/d1"},
      {"keywords", boost::json::array{"data set", "netcdf"}},
      {"includedInDataCatalog",
       {{"@type", "DataCatalog"}, {"name", "zuscout"}, {"url", "http://127.0.0.1:8080/"}}},
      {"distribution", boost::json::array{{{"@type", "DataDownload"},
                                           {"encodingFormat", "application/x-netcdf"},
                                           {"contentUrl", "https://data.example/sea"}}}},
  };
  EXPECT_EQ(ld, want);
  // The catalog's text did not end the element: the page's only scripts are its own.
  EXPECT_EQ(At(page.body, "<script>alert(1)"), std::string::npos);

  // Only a web location is a download; an unknown format stays as the catalog names it.
  struct Case {
    std::string location, dtype;
    boost::json::value distribution;  // null: none
  };
  // The last case has a web location but no format: the download is still listed, with
  // encodingFormat left out instead of empty.
  const std::vector<Case> cases{
      {"s3://bucket/sea", "netcdf", nullptr},
      {"", "csv", nullptr},
      {"http://data.example/a", "weird",
       boost::json::array{{{"@type", "DataDownload"},
                           {"contentUrl", "http://data.example/a"},
                           {"encodingFormat", "weird"}}}},
      {"https://data.example/b", "",
       boost::json::array{{{"@type", "DataDownload"}, {"contentUrl", "https://data.example/b"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location + " " + c.dtype);
    auto record = Resource("d2", "Plain");
    record.erase("description");
    // An empty string in a case stands for a field the record does not have at all.
    if (!c.location.empty()) record["location"] = c.location;
    if (!c.dtype.empty()) record["dtype"] = c.dtype;
    AnswerByTarget({{"/v1/data/d2", {200, Json(record)}}});
    const auto plain = JsonLdBlocks(App().get("/details/data/d2").body);
    ASSERT_EQ(plain.size(), 1u);
    const auto got = boost::json::parse(plain[0]).as_object();
    // A missing distribution is read as null, so cases with and without one share this check.
    EXPECT_EQ(got.contains("distribution") ? got.at("distribution") : nullptr, c.distribution);
    // Without a description the short one stands in.
    EXPECT_EQ(got.at("description"), record.at("short_description"));
  }
}

TEST_F(RecordPageTest, OtherKindsAreDescribedInTheTypeThatFits) {
  struct Case {
    std::string word;
    boost::json::object record;
    boost::json::object extra;  // beside the members every description has
  };
  // The owner is the creator of software but the organization a datacenter is contained in. A
  // license known by its identifier becomes an address in that list's own spelling, apache-2.0
  // giving Apache-2.0; any other wording is kept as the name of a CreativeWork.
  const std::vector<Case> cases{
      {"computing",
       {{"ID", "c1"}, {"name", "Cruncher"}, {"license", "apache-2.0"}, {"owner", "Lab A"}},
       {{"@type", "SoftwareApplication"},
        {"license", "https://spdx.org/licenses/Apache-2.0"},
        {"creator", {{"@type", "Organization"}, {"name", "Lab A"}}}}},
      {"computing",
       {{"ID", "c1"}, {"name", "Cruncher"}, {"license", "Our own terms"}},
       {{"@type", "SoftwareApplication"},
        {"license", {{"@type", "CreativeWork"}, {"name", "Our own terms"}}}}},
      {"datacenter",
       {{"ID", "c1"}, {"name", "Cruncher"}, {"owner", "Uni B"}},
       {{"@type", "Place"}, {"containedInPlace", {{"@type", "Organization"}, {"name", "Uni B"}}}}},
      {"storage",
       {{"ID", "c1"}, {"name", "Cruncher"}},
       {{"@type", "Service"}, {"serviceType", "Data storage"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word + " " + boost::json::serialize(c.record));
    AnswerByTarget({{"/v1/" + c.word + "/c1", {200, Json(c.record)}}});
    const auto blocks = JsonLdBlocks(App().get("/details/" + c.word + "/c1").body);
    ASSERT_EQ(blocks.size(), 1u);
    // The records share ID and name, so these members are the same in each case but for the kind
    // in the address. None has a description, long or short, and here the bare name stands in,
    // unlike the sentence the meta tag gets.
    boost::json::object want{{"@context", "https://schema.org"},
                             {"identifier", "c1"},
                             {"name", "Cruncher"},
                             {"description", "Cruncher"},
                             {"url", "http://127.0.0.1:8080/details/" + c.word + "/c1"}};
    for (const auto& [key, v] : c.extra) want[key] = v;
    EXPECT_EQ(boost::json::parse(blocks[0]), boost::json::value(want));
  }
}

}  // namespace
}  // namespace browse_test
