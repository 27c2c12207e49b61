/*
 * Checks the text that controllers::SitemapFile builds from a list of page addresses, comparing
 * whole documents where it can. An empty part name asks for the top file, which is a urlset while
 * the pages fit the limit and an index of numbered parts once they don't; a name such as "2.xml"
 * asks for one part. The small helpers assemble the expected XML, so a change in layout or line
 * breaks has to be made in them too.
 */
#include "controllers/sitemap_xml.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Newlines here and in the helpers count, since the results are compared byte for byte.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kUrlset = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
const std::string kIndex = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";

// Inserts the address as given, so callers pass it already escaped, with &amp;amp; in place of a
// bare ampersand.
std::string Url(const std::string& loc) { return "<url><loc>" + loc + "</loc></url>\n"; }
std::string Part(const std::string& loc) { return "<sitemap><loc>" + loc + "</loc></sitemap>\n"; }

TEST(SitemapXmlTest, OneFileWhileThePagesFitThenAnIndexOfParts) {
  const std::string base = "https://portal.example";
  const std::vector<std::string> three{"https://portal.example/details/data/a",
                                       "https://portal.example/details/data/b?c&d",
                                       "https://portal.example/details/storage/<e>"};
  // An empty want means that SitemapFile must return no document at all for that part name.
  struct Case {
    std::string what;
    std::vector<std::string> pages;
    std::string part;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases{
      {"no pages", {}, "", kHead + kUrlset + "</urlset>\n"},
      {"as many as fit",
       {three[0], three[1]},
       "",
       kHead + kUrlset + Url(three[0]) + Url("https://portal.example/details/data/b?c&amp;d") +
           "</urlset>\n"},
      {"one more: an index", three, "",
       kHead + kIndex + Part(base + "/sitemaps/1.xml") + Part(base + "/sitemaps/2.xml") +
           "</sitemapindex>\n"},
      {"first part", three, "1.xml",
       kHead + kUrlset + Url(three[0]) + Url("https://portal.example/details/data/b?c&amp;d") +
           "</urlset>\n"},
      {"last part", three, "2.xml",
       kHead + kUrlset + Url("https://portal.example/details/storage/&lt;e&gt;") + "</urlset>\n"},
      {"past the last part", three, "3.xml", std::nullopt},
      {"part zero", three, "0.xml", std::nullopt},
      {"leading zero", three, "01.xml", std::nullopt},
      {"not a number", three, "a.xml", std::nullopt},
      {"no extension", three, "1", std::nullopt},
      {"parts of an unsplit sitemap", {three[0]}, "1.xml", std::nullopt},
  };
  // The limit of 2 keeps the cases small: three pages make parts 1 (a and b) and 2 (the third
  // alone), so "3.xml" is already out of range.
  for (const auto& c : cases)
    EXPECT_EQ(controllers::SitemapFile(c.pages, c.part, base, 2), c.want) << c.what;
}

TEST(SitemapXmlTest, SplitsPastFiftyThousandAddresses) {
  // Repeated addresses are enough here, because only their number decides whether the sitemap
  // splits. The calls below pass no limit and so rely on the default.
  std::vector<std::string> pages(controllers::kSitemapLimit, "http://p.example/details/data/x");
  auto whole = controllers::SitemapFile(pages, "", "http://p.example");
  ASSERT_TRUE(whole);
  // Exactly at the limit the answer is still a single urlset; looking for its opening tag avoids
  // building the huge expected text.
  EXPECT_NE(whole->find("<urlset"), std::string::npos);
  pages.push_back("http://p.example/details/data/last");
  auto index = controllers::SitemapFile(pages, "", "http://p.example");
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, kHead + kIndex + Part("http://p.example/sitemaps/1.xml") +
                        Part("http://p.example/sitemaps/2.xml") + "</sitemapindex>\n");
  // The first part takes kSitemapLimit addresses, which leaves just the distinct last one for the
  // second.
  EXPECT_EQ(controllers::SitemapFile(pages, "2.xml", "http://p.example"),
            kHead + kUrlset + Url("http://p.example/details/data/last") + "</urlset>\n");
}

TEST(SitemapXmlTest, EachPageNamesItsAddressInEveryLanguage) {
  const std::vector<std::string> languages{"en", "de"};
  const std::vector<std::string> pages{"https://p.example/details/data/a",
                                       "https://p.example/details/data/b?c&d",
                                       "https://p.example/details/data/c"};
  // Like Url, this doesn't escape, so href must arrive ready for an XML attribute.
  auto link = [](const std::string& lang, const std::string& href) {
    return "<xhtml:link rel=\"alternate\" hreflang=\"" + lang + "\" href=\"" + href + "\"/>";
  };
  const std::string urlset =
      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
      "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\n";
  const std::string a = "https://p.example/details/data/a";
  const std::string b = "https://p.example/details/data/b?c&amp;d";
  // The language joins an address without a query as "?lang=en", but one that has a query, such as
  // b?c&d, as "&amp;lang=en". The x-default link carries the plain address, with no lang.
  const std::string first = "<url><loc>" + a + "</loc>" + link("en", a + "?lang=en") +
                            link("de", a + "?lang=de") + link("x-default", a) + "</url>\n" +
                            "<url><loc>" + b + "</loc>" + link("en", b + "&amp;lang=en") +
                            link("de", b + "&amp;lang=de") + link("x-default", b) + "</url>\n";
  EXPECT_EQ(controllers::SitemapFile({pages[0], pages[1]}, "", "https://p.example", 2, languages),
            kHead + urlset + first + "</urlset>\n");
  // Split, each part has them; the index lists files, which have no languages.
  EXPECT_EQ(controllers::SitemapFile(pages, "1.xml", "https://p.example", 2, languages),
            kHead + urlset + first + "</urlset>\n");
  auto index = controllers::SitemapFile(pages, "", "https://p.example", 2, languages);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->find("xhtml"), std::string::npos);
}

}  // namespace
