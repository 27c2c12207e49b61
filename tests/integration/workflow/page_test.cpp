// The editor page under its three paths, the kinds it carries for the editor, and the editor's
// modules as browsers fetch them.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "models/resource_kinds.hpp"
#include "platform/web/asset_names.hpp"
#include "platform/web/static_files.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/in_process_portal.hpp"

namespace workflow_test {
namespace {

namespace fs = std::filesystem;

const fs::path kModules = test_support::source_dir() / "static" / "js" / "workflow";

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The content-stamped name of a file under static/.
std::string Stamped(const std::string& file) {
  return platform::web::stamped_path(
      "/static/" + file,
      platform::web::content_digest(FileText(test_support::source_dir() / "static" / file)));
}

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(EditorPage, TheThreePathsServeTheEditorWithMxGraphAndTheEditorsModule) {
  test_support::in_process_portal portal;
  struct Way {
    const char* method;
    const char* target;
  };
  for (const auto& way : {Way{"GET", "/workflow"}, Way{"POST", "/workflow/open"},
                          Way{"GET", "/workflow/export"}, Way{"PUT", "/workflow/export"}}) {
    SCOPED_TRACE(std::string(way.method) + " " + way.target);
    auto page = portal.send(way.method, way.target, "", std::string_view(way.method) != "GET");
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    const auto& html = page.body;
    EXPECT_NE(html.find("<title>Workflow editor"), std::string::npos);
    EXPECT_NE(html.find("id=\"workflow-graph\""), std::string::npos);
    EXPECT_NE(html.find("data-save-url=\"/workflow/save\""), std::string::npos);
    EXPECT_NE(html.find("data-graph-url=\"/workflow/graph\""), std::string::npos);
    for (const char* button :
         {">Place<", ">Search<", ">Undo<", ">Redo<", ">Arrange<", ">Load saved<", ">Open file<",
          ">Export XML<", ">Export SVG<", ">Save<"}) {
      EXPECT_NE(html.find(button), std::string::npos) << button;
    }
    // mxGraph reads its base path while it loads, so the settings come first. The editor's
    // entry module brings in the other modules itself; a module runs once the page is parsed,
    // so after mxGraph wherever its tag stands.
    const auto config = html.find("<script src=\"" + Stamped("js/mxgraph-config.js") + "\">");
    const auto mxgraph =
        html.find("<script src=\"" + Stamped("vendor/mxgraph/mxClient.min.js") + "\">");
    ASSERT_NE(config, std::string::npos);
    ASSERT_NE(mxgraph, std::string::npos);
    EXPECT_LT(config, mxgraph);
    EXPECT_NE(
        html.find("<script type=\"module\" src=\"" + Stamped("js/workflow/editor.js") + "\">"),
        std::string::npos);
    EXPECT_EQ(Count(html, "/static/js/workflow/"), 1u);
    EXPECT_EQ(portal.take_printed().err, std::vector<std::string>{});
  }
}

TEST(EditorPage, TheKindsTheEditorReadsAndOffersAreThePortalsTable) {
  test_support::in_process_portal portal;
  const std::string html = portal.get("/workflow").body;
  const std::string open = R"(<script type="application/json" id="resource-kinds">)";
  const auto begin = html.find(open);
  ASSERT_NE(begin, std::string::npos);
  const auto end = html.find("</script>", begin);
  ASSERT_NE(end, std::string::npos);
  boost::json::error_code ec;
  auto shown = boost::json::parse(html.substr(begin + open.size(), end - begin - open.size()), ec);
  ASSERT_FALSE(ec) << ec.message();

  boost::json::array table;
  for (const auto& kind : models::ResourceKinds()) {
    table.push_back({{"Word", kind.word},
                     {"Singular", kind.singular},
                     {"Plural", kind.plural},
                     {"InSentence", kind.inSentence}});
    // The search's filter by plural, the look-up by ID by singular.
    EXPECT_EQ(Count(html, "<option value=\"" + kind.word + "\">" + kind.plural + "</option>"), 1u);
    EXPECT_EQ(Count(html, "<option value=\"" + kind.word + "\">" + kind.singular + "</option>"),
              1u);
  }
  EXPECT_EQ(shown, boost::json::value(table));
}

// Each module names the others by relative paths of their plain names, which the stamped entry
// resolves under /static/js/workflow/.
std::set<std::string> ImportsOf(const std::string& module) {
  // import { a } from './a.js'; or, for the module alone, import './a.js';
  const std::regex import_from(R"(import\s+(?:[^;']*?\sfrom\s+)?'\./([A-Za-z0-9_-]+\.js)';)");
  std::set<std::string> names;
  const std::string text = FileText(kModules / module);
  for (std::sregex_iterator i(text.begin(), text.end(), import_from), end; i != end; ++i)
    names.insert((*i)[1].str());
  return names;
}

TEST(EditorModules, EveryModuleIsReachedFromTheEntryAndServedAsScriptThatCachesRevalidate) {
  test_support::in_process_portal portal;
  std::set<std::string> reached{"editor.js"};
  std::vector<std::string> pending{"editor.js"};
  while (!pending.empty()) {
    const std::string module = pending.back();
    pending.pop_back();
    SCOPED_TRACE(module);
    platform::http::client_request request;
    request.url = portal.url("/static/js/workflow/" + module);
    auto answer = test_support::exchange(request);
    ASSERT_EQ(answer.status, 200u);
    // Browsers run a module only under a JavaScript type.
    EXPECT_EQ(answer.header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(answer.body, FileText(kModules / module));
    // A plain name is kept a short while, then asked for again with its tag.
    EXPECT_EQ(answer.header("Cache-Control"), platform::web::short_caching);
    ASSERT_FALSE(answer.header("ETag").empty());
    request.headers.emplace_back("If-None-Match", answer.header("ETag"));
    EXPECT_EQ(test_support::exchange(request).status, 304u);
    for (const auto& name : ImportsOf(module))
      if (reached.insert(name).second) pending.push_back(name);
  }
  // No module lies unused beside them.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(kModules)) files.insert(entry.path().filename());
  EXPECT_EQ(reached, files);
}

}  // namespace
}  // namespace workflow_test
