// The sitemap of the record pages and robots.txt that points to it.
#include "tests/integration/browse/fixture.hpp"
#include "tests/integration/browse/full_records.hpp"

namespace browse_test {
namespace {

using SitemapTest = BrowseTest;

// The sitemap is kept for minutes across the whole program, so one test walks it through its
// life: a failure that is not kept, a first build, then answers from what was kept.
TEST_F(SitemapTest, ListsEveryRecordPageOfTheEmptySearchAndKeepsIt) {
  Catalog().answer({500, "boom"});
  auto failed = App().get("/sitemap.xml");
  EXPECT_EQ(failed.status, 502u);
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/search/byWord?word="});
  EXPECT_EQ(App().take_warnings().size(), 1u);

  boost::json::object result{{"computing", boost::json::array{}}};
  for (const auto& full : FullRecords()) result[full.word] = boost::json::array{full.record};
  result["data"].as_array().push_back(Resource("a b&c", "Odd"));
  AnswerByTarget({{"/v1/search/byWord?word=", {200, Json(result)}}});
  auto sitemap = App().get("/sitemap.xml");
  ASSERT_EQ(sitemap.status, 200u);
  EXPECT_EQ(sitemap.header("Content-Type"), "application/xml; charset=utf-8");
  std::vector<std::string> locations;
  const std::string open = "<loc>";
  for (auto at = sitemap.body.find(open); at != std::string::npos;
       at = sitemap.body.find(open, at)) {
    at += open.size();
    locations.push_back(sitemap.body.substr(at, sitemap.body.find("</loc>", at) - at));
  }
  const std::string base = "http://127.0.0.1:8080/details/";
  EXPECT_EQ(locations, (std::vector<std::string>{base + "data/d1", base + "data/a%20b%26c",
                                                 base + "computing/c1", base + "datacenter/dc1",
                                                 base + "storage/s1"}));
  // Each in every language the pages are offered in, and for any reader.
  EXPECT_NE(sitemap.body.find("xmlns:xhtml=\"http://www.w3.org/1999/xhtml\""), std::string::npos);
  for (const std::string lang : {"en", "de", "fr"}) {
    EXPECT_NE(sitemap.body.find("<xhtml:link rel=\"alternate\" hreflang=\"" + lang + "\" href=\"" +
                                base + "data/a%20b%26c?lang=" + lang + "\"/>"),
              std::string::npos)
        << lang;
  }
  EXPECT_NE(sitemap.body.find("hreflang=\"x-default\" href=\"" + base + "storage/s1\"/></url>"),
            std::string::npos);

  Catalog().answer({200, R"({"computing":[]})"});
  auto kept = App().get("/sitemap.xml");
  EXPECT_EQ(kept.body, sitemap.body);
  EXPECT_TRUE(Catalog().calls().empty()) << "the kept sitemap costs no catalog call";
  EXPECT_EQ(App().get("/sitemaps/1.xml").status, 404u) << "one file has no parts";
}

TEST_F(SitemapTest, RobotsTxtNamesTheSitemap) {
  auto robots = App().get("/robots.txt");
  ASSERT_EQ(robots.status, 200u);
  EXPECT_EQ(robots.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_NE(At(robots.body, "\nSitemap: http://127.0.0.1:8080/sitemap.xml\n"), std::string::npos);
  EXPECT_NE(At(robots.body, "\nDisallow: /oidc-callback\n"), std::string::npos);
}

}  // namespace
}  // namespace browse_test
