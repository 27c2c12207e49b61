/*
 * Checks which definition a template call reaches when several files are loaded together. Most
 * tests give render_files() pairs of file name and text plus the name of the entry file, because
 * the same call can resolve differently for each entry. Other tests drive template_set directly,
 * in the order it needs: add() or load_directory() first, then finish(), which reports calls that
 * cannot be resolved, then execute(). The tests that load from disk share a fixture that builds
 * and removes a temporary directory.
 */
#include "support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tmpl_test {
namespace {

// The block in "header" does two things: it calls "title" at that place and supplies the default
// body used when no other definition is chosen.
const std::pair<std::string, std::string> layout{
    "layout.tpl",
    "{{define \"header\"}}<title>{{block \"title\" .}}zuscout{{end}}</title>{{end}}"
    "{{define \"footer\"}}<footer>{{.who}}</footer>{{end}}"};

// For search.tpl and details.tpl the title comes from the entry file itself, although the block
// sits in layout.tpl and the other page defines a title too.
TEST(lookup, a_page_fills_the_layout_block_with_its_own_definition) {
  std::vector<std::pair<std::string, std::string>> files{
      layout,
      {"search.tpl",
       "{{define \"title\"}}Search {{.who}}{{end}}{{template \"header\" .}}|"
       "{{template \"footer\" .}}"},
      {"details.tpl", "{{define \"title\"}}Details{{end}}{{template \"header\" .}}"},
      {"home.tpl", "{{template \"header\" .}}"}};
  tmpl::map data{{"who", "Ann"}};
  result search = render_files(files, "search.tpl", data);
  EXPECT_EQ(search.error, "");
  EXPECT_EQ(search.output, "<title>Search Ann</title>|<footer>Ann</footer>");
  EXPECT_EQ(render_files(files, "details.tpl", data).output, "<title>Details</title>");
  // Two other files define "title": ambiguous for home.tpl, so the block's default runs.
  EXPECT_EQ(render_files(files, "home.tpl", data).output, "<title>zuscout</title>");
}

// home.tpl has no title of its own, but only a.tpl defines one besides the block, so the choice is
// clear and A replaces the default.
TEST(lookup, a_definition_in_one_other_file_serves_every_entry) {
  std::vector<std::pair<std::string, std::string>> files{
      layout, {"a.tpl", "{{define \"title\"}}A{{end}}"}, {"home.tpl", "{{template \"header\"}}"}};
  EXPECT_EQ(render_files(files, "home.tpl", {}).output, "<title>A</title>");
}

// The whole text of a file is a template under the file's name, which can be called from another
// file or be the entry itself.
TEST(lookup, files_are_templates_by_their_name) {
  std::vector<std::pair<std::string, std::string>> files{
      {"index.tpl", "[{{template \"sub/part.tpl\" .x}}]"}, {"sub/part.tpl", "({{.}})"}};
  result r = render_files(files, "index.tpl", tmpl::map{{"x", "v"}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "[(v)]");
  EXPECT_EQ(render_files(files, "sub/part.tpl", "w").output, "(w)");
}

// Each file reaches its own "x", so two definitions of one name are no conflict for the files that
// make them.
TEST(lookup, own_definition_wins_over_other_files) {
  std::vector<std::pair<std::string, std::string>> files{
      {"a.tpl", "{{define \"x\"}}a{{end}}{{template \"x\"}}"},
      {"b.tpl", "{{define \"x\"}}b{{end}}{{template \"x\"}}"}};
  EXPECT_EQ(render_files(files, "a.tpl", {}).output, "a");
  EXPECT_EQ(render_files(files, "b.tpl", {}).output, "b");
}

TEST(lookup, unresolvable_calls_fail_at_finish) {
  std::vector<std::pair<std::string, std::string>> ambiguous{{"a.tpl", "{{define \"x\"}}a{{end}}"},
                                                             {"b.tpl", "{{define \"x\"}}b{{end}}"},
                                                             {"c.tpl", "\n{{template \"x\"}}"}};
  EXPECT_EQ(render_files(ambiguous, "c.tpl", {}).error,
            "c.tpl:2: template \"x\" is defined in a.tpl and b.tpl; c.tpl must define it itself");
  // The failing call stands in layout.tpl but is reached from page.tpl, so the message gives the
  // place of the call and also the entry it was resolved for.
  std::vector<std::pair<std::string, std::string>> via_layout{
      {"layout.tpl", "{{define \"h\"}}{{template \"content\"}}{{end}}"},
      {"page.tpl", "{{template \"h\"}}"}};
  EXPECT_EQ(render_files(via_layout, "page.tpl", {}).error,
            "layout.tpl:1: template \"content\" is not defined (called for page.tpl)");
}

TEST(lookup, calls_only_reachable_from_an_entry_must_resolve_for_it) {
  // "h" needs "content", which only pages define; layout.tpl itself never calls "h".
  std::vector<std::pair<std::string, std::string>> files{
      {"layout.tpl", "{{define \"h\"}}<main>{{template \"content\" .}}</main>{{end}}"},
      {"a.tpl", "{{define \"content\"}}A{{end}}{{template \"h\"}}"},
      {"b.tpl", "{{define \"content\"}}B{{end}}{{template \"h\"}}"}};
  // The one body of "h" gives different output here and below, as "content" is looked up for the
  // entry, not for layout.tpl.
  EXPECT_EQ(render_files(files, "a.tpl", {}).output, "<main>A</main>");
  EXPECT_EQ(render_files(files, "b.tpl", {}).output, "<main>B</main>");
}

// Inside the block the dot is the value passed to it, here "in", and variables set outside are not
// visible. $x therefore still prints 1 after the block but is undefined within it.
TEST(lookup, block_body_is_a_template_of_its_own) {
  result r = render("{{$x := 1}}{{block \"b\" .v}}[{{.}}]{{end}}{{$x}}", tmpl::map{{"v", "in"}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "[in]1");
  EXPECT_EQ(render("{{$x := 1}}{{block \"b\" .}}{{$x}}{{end}}").error,
            "t.tpl:1: undefined variable $x");
}

// The recursion ends by the data: the innermost map, c, has no kids, so its range runs zero times.
TEST(lookup, recursive_templates) {
  tmpl::value tree = tmpl::map{
      {"n", "a"},
      {"kids", tmpl::list{tmpl::map{{"n", "b"}, {"kids", tmpl::list{tmpl::map{{"n", "c"}}}}}}}};
  result r = render(
      "{{define \"node\"}}({{.n}}{{range .kids}}{{template \"node\" .}}{{end}}){{end}}"
      "{{template \"node\" .}}",
      tree);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "(a(b(c)))");
}

TEST(template_set, execute_needs_finish_and_a_known_name) {
  tmpl::function_table functions;
  tmpl::template_set set(functions);
  std::string error;
  ASSERT_TRUE(set.add("a.tpl", "x", error));
  std::string out;
  // execute() returns its error as text, and an empty text means success.
  EXPECT_EQ(set.execute("a.tpl", {}, out), "templates are used before finish() was called");
  ASSERT_TRUE(set.finish(error));
  EXPECT_EQ(set.execute("nope.tpl", {}, out), "template \"nope.tpl\" not found");
  EXPECT_TRUE(set.contains("a.tpl"));
  EXPECT_FALSE(set.contains("nope.tpl"));
  // A second file of the same name is refused, and the first stays in use: the execution below
  // still gives x, not y.
  EXPECT_FALSE(set.add("a.tpl", "y", error));
  EXPECT_EQ(error, "a.tpl: template file added twice");
  // Text already in out must survive, since execute() appends to it.
  out = "kept:";
  EXPECT_EQ(set.execute("a.tpl", {}, out), "");
  EXPECT_EQ(out, "kept:x");
}

class directory : public testing::Test {
 protected:
  // Process id and test name together keep tests that run at the same time in separate
  // directories. Removing the path first clears what an earlier run with the same id may have
  // left.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("tmpl_test_" + std::to_string(::getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sub");
  }
  void TearDown() override {
    // One test takes all permissions from the root. They must be given back first, or remove_all
    // could not list the directory and would throw.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root_);
  }
  // Only the root and sub exist, so a name may not use another directory. The temporary stream
  // closes at the end of the statement, so the text is on disk before a load begins.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
  }

  std::filesystem::path root_;
  tmpl::function_table functions_;
  // Written without the dot. A file named just tpl has no extension and does not match.
  const std::vector<std::string> extensions_{"tpl", "html", "gohtml"};
};

TEST_F(directory, loads_matching_files_recursively_by_relative_name) {
  write("index.tpl", "i{{template \"sub/x.html\"}}");
  write("sub/x.html", "x");
  write("sub/y.gohtml", "y");
  // This text and the one below have an unclosed action, so the load would fail if either file
  // were parsed.
  write("notes.txt", "{{broken");
  write("tpl", "{{broken");
  tmpl::template_set set(functions_);
  std::string error;
  ASSERT_TRUE(set.load_directory(root_, extensions_, error)) << error;
  ASSERT_TRUE(set.finish(error)) << error;
  EXPECT_TRUE(set.contains("sub/y.gohtml"));
  EXPECT_FALSE(set.contains("notes.txt"));
  std::string out;
  EXPECT_EQ(set.execute("index.tpl", {}, out), "");
  EXPECT_EQ(out, "ix");
}

TEST_F(directory, parse_errors_name_the_file) {
  write("sub/bad.tpl", "ok\n{{end}}");
  tmpl::template_set set(functions_);
  std::string error;
  EXPECT_FALSE(set.load_directory(root_, extensions_, error));
  // The name in the message is relative to the loaded root, with the subdirectory but without the
  // temporary path.
  EXPECT_EQ(error, "sub/bad.tpl:2: unexpected {{end}}");
}

// An absent directory is not an error: the set stays empty and finish() still succeeds.
TEST_F(directory, missing_directory_loads_nothing) {
  tmpl::template_set set(functions_);
  std::string error;
  EXPECT_TRUE(set.load_directory(root_ / "absent", extensions_, error));
  EXPECT_TRUE(set.finish(error));
  EXPECT_FALSE(set.contains("index.tpl"));
}

TEST_F(directory, a_file_or_unreadable_directory_is_an_error) {
  write("plain.tpl", "x");
  tmpl::template_set set(functions_);
  std::string error;
  EXPECT_FALSE(set.load_directory(root_ / "plain.tpl", extensions_, error));
  EXPECT_NE(error.find("not a directory"), std::string::npos);
  // Root can read a directory whatever its permission bits say, so the last check could not fail
  // as expected. The checks above have already run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  std::filesystem::permissions(root_, std::filesystem::perms::none);
  // Cleared so that the final check sees only a message from the second load.
  error.clear();
  EXPECT_FALSE(set.load_directory(root_, extensions_, error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace tmpl_test
