// Catalog texts are outside input: pages show them as text and never make them active.
#include "tests/integration/browse/fixture.hpp"

namespace browse_test {
namespace {

using HostileTest = BrowseTest;

boost::json::object HostileRecord() {
  boost::json::object r{
      {"ID", "x\" onmouseover=\"alert(1)"},
      {"name", "<script>alert('name')</script>"},
      {"short_description", "<img src=x onerror=alert(2)>"},
      {"description", "</p><iframe src=\"https://evil.example\"></iframe>"},
      {"logo", "javascript:alert(3)"},
  };
  return r;
}

// Nothing of the record survives as markup, attribute or active URL.
void ExpectHarmless(const std::string& body) {
  for (const char* active :
       {"<script>alert", "<img src=x", "<iframe", "onmouseover=\"alert", "=\"javascript:"}) {
    EXPECT_EQ(At(body, active), std::string::npos) << active;
  }
  EXPECT_NE(At(body, "&lt;script&gt;alert("), std::string::npos);
  // The logo's URL is replaced, not dropped silently into another attribute.
  EXPECT_NE(At(body, "src=\"#ZgotmplZ\""), std::string::npos);
}

TEST_F(HostileTest, SearchPageEscapesCatalogTexts) {
  Catalog().answer({200, Json(boost::json::object{{"data", boost::json::array{HostileRecord()}}})});
  auto page = App().get("/search?q=x");
  ASSERT_EQ(page.status, 200u);
  ExpectHarmless(page.body);
}

TEST_F(HostileTest, DetailsPageEscapesCatalogTexts) {
  auto record = HostileRecord();
  record["repository"] = {{"url", "javascript:alert(4)"}};
  record["Dinputs"] = boost::json::array{"<b>bold</b>"};
  Catalog().answer({200, Json(record)});
  auto page = App().get("/details/computing/x");
  ASSERT_EQ(page.status, 200u);
  ExpectHarmless(page.body);
  EXPECT_NE(At(page.body, "href=\"#ZgotmplZ\""), std::string::npos);
  EXPECT_EQ(At(page.body, "<b>bold"), std::string::npos);
}

TEST_F(HostileTest, WorkspacePageEscapesCatalogTexts) {
  Catalog().script([](const catalog_call& call) {
    if (call.target == "/v1/workspace/list") return catalog_reply{200, R"({"data":["x"]})"};
    return catalog_reply{200, Json(boost::json::array{HostileRecord()})};
  });
  auto page = App().get("/workspace");
  ASSERT_EQ(page.status, 200u);
  ExpectHarmless(page.body);
}

}  // namespace
}  // namespace browse_test
