// The search page as the real views render it, compared byte for byte with a kept copy, so
// that work on the engine or the functions can't change what visitors get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "pages/site_frame.hpp"
#include "pages/templating.hpp"
#include "platform/log/log.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/web/asset_names.hpp"
#include "portal/record_values.hpp"
#include "search/view.hpp"

namespace {

namespace fs = std::filesystem;
using platform::tmpl::value;

// Both the views and the kept pages are found from here. Without the variable the test has to run
// in the source directory.
fs::path SourceDir() {
  const char* dir = std::getenv("ZUSCOUT_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(".");
}

// Binary mode keeps line ends as they are, which the comparison byte by byte needs. A file that
// can't be opened reads as empty, so a missing kept page shows up as a difference.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class T>
T Resource(std::string id, std::string name, std::string short_description, std::string logo) {
  T r;
  r.ID = std::move(id);
  r.Name = std::move(name);
  r.ShortDescription = std::move(short_description);
  r.Logo = std::move(logo);
  return r;
}

// Texts that each escaper has to change, and the empty fields that take the page's fallbacks.
swagger::ModelsSearchResult ResultWithEveryKindOfText() {
  using namespace swagger;
  ModelsSearchResult r;
  // The first id holds characters that would end or split a URL path, its name and description
  // hold HTML, and its logo is a script address. The second record leaves everything but the id
  // empty.
  r.Data = {
      Resource<ModelsDataModel>("d 1/é?&=#", "Tom & Jerry's <\"show\">", "<b>bold</b> & more",
                                "javascript:alert(1)"),
      Resource<ModelsDataModel>("d2", "", "", ""),
  };
  // The logo mixes a blank, a quote, a broken escape (%zz), a valid one (%41) and raw UTF-8 bytes,
  // so escaping has to deal with each in one address.
  r.Computing = {
      Resource<ModelsComputingModel>("c-1._~+", "Rechner \xc3\xbc", "'single' \"double\"",
                                     "https://x.example/a b'c&d%zz%41\xc3\xa9.svg?q=1&r=<2>#f")};
  r.Storage = {Resource<ModelsStorageModel>("s1", "Store", "Plain text.", "/logos/s.svg?x=1#f")};
  // Three logos with other schemes: http in capitals, mailto and data.
  r.Datacenter = {
      Resource<ModelsDatacenterModel>("dc1", "DC", "", "HTTP://UP.example/x"),
      Resource<ModelsDatacenterModel>("dc2", "DC 2", "x", "mailto:ops@example.org"),
      Resource<ModelsDatacenterModel>("dc3", "DC 3", "y", "data:text/html,<p>"),
  };
  return r;
}

struct PageCase {
  std::string golden;  // file name beside this test
  // A function, so the records are built when the test runs and not while the cases are being
  // registered.
  std::function<swagger::ModelsSearchResult()> result;
  platform::http::param_list query;
  std::string website;
  std::string email;
};

// GoogleTest finds this by its name and shows the kept file's name for a case, where it would
// otherwise print the object's bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.golden; }

class SearchPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(SearchPageTest, RendersExactlyTheKeptPage) {
  const PageCase& c = GetParam();
  // The order matters: functions are registered before the template set is built over them, and
  // the set is finished after the whole directory is loaded and before a page is executed.
  platform::tmpl::function_table functions;
  pages::RegisterFunctions(functions);
  // Every file as if its content had one digest, so the page does not change with the files.
  pages::RegisterAssetFunction(functions, [](std::string_view path) {
    return platform::web::stamped_path(path, "0123456789abcdef");
  });
  platform::tmpl::template_set templates(functions);
  std::string error;
  std::vector<std::string> extensions{"tpl"};
  ASSERT_TRUE(templates.load_directory(SourceDir() / "views", extensions, error)) << error;
  ASSERT_TRUE(templates.finish(error)) << error;

  platform::tmpl::map data;
  data["list"] = portal::RecordValue(c.result());
  search::PreparedAnswers answers;
  // Reads the records stored under "list" just above, so the page and its search view work on the
  // same value.
  data["Search"] = search::SearchView(data["list"], c.query, answers);
  models::PortalSettings site;
  site.Website = c.website;
  site.Email = c.email;
  pages::SiteFrame(site)(data, nullptr);
  // Log lines are swallowed while the page renders. The capture is taken off before the assertion,
  // which may leave the test, so that it does not stay on for later tests.
  platform::log::set_capture([](platform::log::stream, std::string_view) {});
  std::string page;
  const std::string failure = templates.execute("search.tpl", value(std::move(data)), page);
  platform::log::set_capture({});
  ASSERT_EQ(failure, "");

  const fs::path golden = SourceDir() / "tests/unit/views" / c.golden;
  if (page != ReadFile(golden)) {
    // The page as rendered, for a diff against the kept one.
    const char* build = std::getenv("ZUSCOUT_BUILD_DIR");
    const fs::path actual = fs::path(build ? build : ".") / (c.golden + ".actual");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the failure names it. The kept page is not touched.
    std::ofstream(actual, std::ios::binary) << page;
    FAIL() << "the page differs from " << golden << "; the rendered one is in " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, SearchPageTest,
                         ::testing::Values(PageCase{"search_page_hits.html",
                                                    ResultWithEveryKindOfText,
                                                    {{"q", "& \"d"}, {"sort", "name"}},
                                                    "https://zuscout.example/?a=1&b='2'",
                                                    "ops&<x>@example.org"},
                                           PageCase{"search_page_empty.html",
                                                    [] { return swagger::ModelsSearchResult{}; },
                                                    {{"q", "<none>"}},
                                                    "",
                                                    ""}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the extension is cut: "search_page_hits.html" becomes
                           // "search_page_hits".
                           return info.param.golden.substr(0, info.param.golden.find('.'));
                         });

}  // namespace
