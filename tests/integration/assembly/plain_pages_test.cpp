// The plain pages: the rows of the route table are the pages tests/pages.json lists for every
// test that visits them, and each one shows its template in the site frame.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/html.hpp"
#include "routers/router.hpp"
#include "tests/support/in_process_portal.hpp"

namespace {

struct ListedPage {
  std::string path, template_name, heading;
};

std::vector<ListedPage> ListedPages() {
  std::ifstream in(test_support::source_dir() / "tests/pages.json");
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<ListedPage> out;
  const boost::json::value pages = boost::json::parse(text.str());
  for (const auto& page : pages.as_array()) {
    const auto& o = page.as_object();
    out.push_back({std::string(o.at("path").as_string()), std::string(o.at("template").as_string()),
                   std::string(o.at("heading").as_string())});
  }
  return out;
}

TEST(PlainPages, TheTestsListEveryRowOfTheRouteTable) {
  std::vector<std::pair<std::string, std::string>> rows, listed;
  for (const auto& row : routers::PlainPages())
    rows.emplace_back(std::string(row.path), std::string(row.template_name));
  for (const auto& page : ListedPages()) listed.emplace_back(page.path, page.template_name);
  EXPECT_EQ(listed, rows);
}

TEST(PlainPages, EachShowsItsTemplateInTheSiteFrame) {
  test_support::in_process_portal portal;
  for (const auto& page : ListedPages()) {
    SCOPED_TRACE(page.path);
    const auto answer = portal.get(page.path);
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=utf-8");
    // A heading is a text of the page's language, written escaped ("service&#39;s").
    EXPECT_NE(answer.body.find(platform::web::html_escape(page.heading) + "</h1>"),
              std::string::npos);
    EXPECT_NE(answer.body.find("<footer class=\"site-footer"), std::string::npos);
  }
}

}  // namespace
