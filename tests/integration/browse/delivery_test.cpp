// How the portal's pages and their assets reach browsers: stamped asset names that caches keep
// for good, the plain names still served, and gzip for pages and assets alike.
#include <fstream>
#include <sstream>

#include "platform/web/asset_names.hpp"
#include "tests/integration/browse/fixture.hpp"
#include "tests/support/gunzip.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

// Fetches over HTTP with the request headers under the test's control, and reads the same assets
// from the source tree to compare.
class DeliveryTest : public BrowseTest {
 protected:
  // An empty accept_encoding sends no such header at all, which asks for the plain form. A gzip
  // body comes back still packed.
  static platform::http::client_response Get(std::string_view target,
                                             std::string_view accept_encoding = "") {
    platform::http::client_request request;
    request.url = App().url(target);
    if (!accept_encoding.empty()) request.headers.emplace_back("Accept-Encoding", accept_encoding);
    return test_support::exchange(request);
  }
  static std::string StaticFile(const std::string& path) {
    // The leading slash is cut off because joining a path with an absolute one would drop the
    // source directory. A missing file gives an empty string, which callers must check for.
    std::ifstream in(test_support::source_dir() / path.substr(1), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
};

TEST_F(DeliveryTest, PagesNameTheirAssetsByStampsThatCachesKeepForGood) {
  Catalog().answer({200, Json(boost::json::object{})});
  struct page_assets {
    std::string page;
    std::vector<std::string> assets;
  };
  const page_assets pages[] = {
      {"/",
       {"/static/vendor/bootstrap/bootstrap.min.css", "/static/css/site.css",
        "/static/vendor/bootstrap/bootstrap.bundle.min.js"}},
      {"/search?q=x", {"/static/css/site.css"}},
      {"/workflow",
       {"/static/js/mxgraph-config.js", "/static/vendor/mxgraph/mxClient.min.js",
        "/static/js/workflow/editor.js", "/static/css/workflow.css"}},
  };
  for (const auto& p : pages) {
    auto page = Get(p.page);
    ASSERT_EQ(page.status, 200u) << p.page;
    for (const auto& asset : p.assets) {
      SCOPED_TRACE(p.page + " " + asset);
      const std::string content = StaticFile(asset);
      ASSERT_FALSE(content.empty());
      const std::string stamped =
          platform::web::stamped_path(asset, platform::web::content_digest(content));
      EXPECT_NE(At(page.body, "\"" + stamped + "\""), std::string::npos);
      EXPECT_EQ(At(page.body, "\"" + asset + "\""), std::string::npos);

      auto kept = Get(stamped);
      EXPECT_EQ(kept.status, 200u);
      EXPECT_EQ(kept.body, content);
      EXPECT_EQ(kept.header("Cache-Control"), "public, max-age=31536000, immutable");
      // Links from before the stamps still work, and are checked again soon.
      auto plain = Get(asset);
      EXPECT_EQ(plain.status, 200u);
      EXPECT_EQ(plain.body, content);
      EXPECT_EQ(plain.header("Cache-Control"), "public, max-age=300, must-revalidate");
    }
  }
}

TEST_F(DeliveryTest, PagesAndAssetsGzipToTheSameBytes) {
  boost::json::array hits;
  for (int i = 0; i < 30; ++i)
    hits.push_back(Resource("d" + std::to_string(i), "Data set " + std::to_string(i)));
  Catalog().answer({200, Json(boost::json::object{{"data", hits}})});
  // Pages, failure pages among them, are also in the browser's language; the API's answers
  // and static files are not.
  const std::string page_vary = "Accept-Language, Cookie, Accept-Encoding";
  struct Delivery {
    std::string target;
    std::string vary;
  };
  for (const auto& [target, vary] :
       {Delivery{"/search?q=data", page_vary}, Delivery{"/api/v1/search?q=data", "Accept-Encoding"},
        // A data set's page is also its RDF, for a client that asks for it.
        Delivery{"/", page_vary}, Delivery{"/details/data/none", "Accept, " + page_vary},
        Delivery{"/static/vendor/bootstrap/bootstrap.min.css", "Accept-Encoding"}}) {
    SCOPED_TRACE(target);
    auto plain = Get(target);
    auto packed = Get(target, "gzip");
    EXPECT_EQ(plain.status, packed.status);
    EXPECT_EQ(plain.header("Content-Encoding"), "");
    EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
    EXPECT_EQ(plain.header("Vary"), vary);
    EXPECT_EQ(packed.header("Vary"), vary);
    EXPECT_EQ(test_support::gunzip(packed.body), plain.body);
    EXPECT_LT(packed.body.size(), plain.body.size() / 2);
  }
  // Bootstrap's stylesheet, 232 KB, goes out in about a seventh of that.
  auto bootstrap = Get("/static/vendor/bootstrap/bootstrap.min.css", "gzip");
  EXPECT_LT(bootstrap.body.size(), 40u * 1024);
}

}  // namespace
}  // namespace browse_test
