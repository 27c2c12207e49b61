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
    for (const char* button : {">Add data set<", ">Add computing unit<", ">Add storage<",
                               ">Add datacenter<", ">Save<", ">Open<", ">Export<"}) {
      EXPECT_NE(html.find(button), std::string::npos) << button;
    }
    // mxGraph reads its base path while it loads, so the settings come first.
    auto config = html.find(ScriptTag("js/mxgraph-config.js"));
    auto library = html.find(ScriptTag("vendor/mxgraph/mxClient.min.js"));
    auto editor = html.find(ScriptTag("js/workflow.js"));
    ASSERT_NE(config, std::string::npos);
    EXPECT_LT(config, library);
    EXPECT_LT(library, editor);
    EXPECT_NE(editor, std::string::npos);
    EXPECT_EQ(portal.take_printed().err, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace workflow_test
