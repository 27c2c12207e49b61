// The editor page under its three paths.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/web/asset_names.hpp"
#include "tests/support/in_process_portal.hpp"

namespace workflow_test {
namespace {

// The script tag of a file under static/, by its content-stamped name.
std::string ScriptTag(const std::string& file) {
  std::ifstream in(test_support::source_dir() / "static" / file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string path = "/static/" + file;
  return "<script src=\"" +
         platform::web::stamped_path(path, platform::web::content_digest(content.str())) + "\">";
}

TEST(EditorPage, TheThreePathsServeTheEditorWithItsScriptsInLoadOrder) {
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
    // mxGraph reads its base path while it loads, so the settings come first; the editor's
    // scripts build on one another in this order, and the last one starts the editor.
    std::size_t previous = 0;
    for (const char* script :
         {"js/mxgraph-config.js", "vendor/mxgraph/mxClient.min.js", "js/workflow/kinds.js",
          "js/workflow/status.js", "js/workflow/canvas.js", "js/workflow/links.js",
          "js/workflow/editing.js", "js/workflow/keyboard.js", "js/workflow/graph-file.js",
          "js/workflow/persistence.js", "js/workflow/catalog.js", "js/workflow/panel.js",
          "js/workflow/editor.js"}) {
      auto at = html.find(ScriptTag(script));
      ASSERT_NE(at, std::string::npos) << script;
      EXPECT_LT(previous, at) << script;
      previous = at;
    }
    EXPECT_EQ(portal.take_printed().err, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace workflow_test
