// Saving workflow graphs through the portal: the echo and summary lines, graph.xml and the
// answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <thread>
#include <utility>

#include "models/config.hpp"
#include "platform/http/codec.hpp"
#include "tests/support/in_process_portal.hpp"

namespace workflow_test {
namespace {

namespace fs = std::filesystem;
using platform::http::query_escape;
using Lines = std::vector<std::string>;

// Gives nullopt when the file cannot be opened, so a missing graph differs from an empty one.
// Binary mode keeps the comparison byte for byte.
std::optional<std::string> GraphFile(const fs::path& path = "graph.xml") {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Model(const std::string& cells) {
  return "<mxGraphModel><root>" + cells + "</root></mxGraphModel>";
}

// A model of the editor with one box: its cell id, resource ID, type and label.
std::string OneBox(const std::string& id, const std::string& rid, const std::string& type,
                   const std::string& label = "") {
  // The arguments go into the markup unescaped, so a caller must pass text that is valid in an
  // attribute. EntityBomb relies on this to place a reference in the label.
  return Model(R"(<mxCell id="0"/><mxCell id="1" parent="0"/><mxCell id=")" + id + R"(" value=")" +
               label + R"(" style=")" + type + R"(" vertex="1" parent="1" rID=")" + rid +
               R"(" rType=")" + type + R"("/>)");
}

// Cells 0 and 1 are the bare frame and get no summary line. Boxes 2 and 3 give "2: 42 data" and
// "3: c1 computing", and edge 4 gives "Link: 2 3".
const std::string usual_model = Model(
    R"(<mxCell id="0"/><mxCell id="1" parent="0"/>)"
    R"(<mxCell id="2" value="Sea temperatures" style="data" vertex="1" parent="1" rID="42" rType="data">)"
    R"(<mxGeometry x="20" y="20" width="150" height="54" as="geometry"/></mxCell>)"
    R"(<mxCell id="3" value="Aligner" style="computing" vertex="1" parent="1" rID="c1" rType="computing">)"
    R"(<mxGeometry x="210" y="20" width="150" height="54" as="geometry"/></mxCell>)"
    R"(<mxCell id="4" edge="1" parent="1" source="2" target="3"><mxGeometry relative="1" as="geometry"/></mxCell>)");

// The echo of a value without control bytes: each of its lines behind the prefix.
std::string Echoed(const std::string& prefix, const std::string& value) {
  // The prefix comes first even for an empty value. "a\nb" becomes "xml> a\nxml> b", a single
  // string, because the portal's echo is captured as one entry however many lines it has.
  std::string out = prefix;
  for (char c : value) out += c == '\n' ? "\n" + prefix : std::string(1, c);
  return out;
}
// Takes the parameter as it stands after the form is decoded, so still under the editor's own
// escape; Kept takes the text after that escape is undone as well.
std::string Sent(const std::string& value) { return Echoed("xml> ", value); }
std::string Kept(const std::string& value) { return Echoed("graph> ", value); }

// The timestamp of a rejected save, then the error text.
void ExpectRejectedLine(const Lines& err, const std::string& error) {
  // Guards err[0] below. A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(err.size(), 1u) << testing::PrintToString(err);
  static const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err[0], m, stamp)) << err[0];
  // The pattern is anchored at the start, so the match length is also where the error text begins.
  EXPECT_EQ(err[0].substr(m.length()), error);
}

platform::web::settings Settings() {
  auto s = test_support::portal_settings();
  // Several threads let the saves of the concurrent test overlap inside the portal.
  s.server.threads = 4;
  return s;
}

class SaveTest : public testing::Test {
 protected:
  // Sent the way the editor sends it: escaped once, then form-encoded; to the test's portal
  // unless another is named.
  platform::http::client_response PostGraph(const std::string& xml,
                                            test_support::in_process_portal* to = nullptr) {
    return (to ? *to : portal_)
        .send("POST", "/workflow/save", "xml=" + query_escape(query_escape(xml)), true);
  }
  // Success and failure both answer with a bare status: an HTML error page in the body or the type
  // would fail here.
  void ExpectEmptyAnswer(const platform::http::client_response& r, unsigned status) {
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.header("Content-Type").find("text/html"), std::string::npos);
  }
  // A fresh working directory for each test: graph.xml lands there.
  test_support::temporary_working_directory workdir_{"zuscout-workflow-"};
  // Has to stay below workdir_: members are built in order of declaration, and the portal resolves
  // graph.xml against the working directory.
  test_support::in_process_portal portal_{{.web = Settings()}};
};

TEST_F(SaveTest, TheUsualModelPrintsEchoesBoxesAndLinksAndKeepsTheText) {
  auto r = PostGraph(usual_model);
  ExpectEmptyAnswer(r, 200);
  auto printed = portal_.take_printed();
  // The order is part of the check: what was sent, what was kept, the boxes, then the links.
  EXPECT_EQ(printed.out, (Lines{Sent(query_escape(usual_model)), Kept(usual_model), "2: 42 data",
                                "3: c1 computing", "Link: 2 3"}));
  EXPECT_EQ(printed.err, Lines{});
  EXPECT_EQ(GraphFile(), usual_model);
  struct stat st {};
  ASSERT_EQ(::stat("graph.xml", &st), 0);
  // The umask can be read only by setting it, so it is put back at once. It belongs to the whole
  // process, so this must not run while a request may be creating files.
  mode_t mask = ::umask(0);
  ::umask(mask);
  // 07777 drops the file type bits and leaves the permissions. With a umask of 022 the expected
  // mode is 0660 & ~022 = 0640.
  EXPECT_EQ(st.st_mode & 07777, 0660u & ~mask);
}

// Instances that share a directory are pointed at one file there; it takes turns by its lock file.
TEST_F(SaveTest, TheGraphFileSettingNamesTheFileAndItsLock) {
  fs::create_directory("shared");
  models::PortalSettings site;
  site.GraphFile = "shared/cluster-graph.xml";
  // Runs beside the fixture's portal in the same working directory. That one gets no request here,
  // so a graph.xml in the end could only come from this portal ignoring its setting.
  test_support::in_process_portal sharing({.web = Settings(), .site = site});
  auto r = PostGraph(usual_model, &sharing);
  ExpectEmptyAnswer(r, 200);
  EXPECT_EQ(GraphFile("shared/cluster-graph.xml"), usual_model);
  EXPECT_TRUE(fs::exists("shared/cluster-graph.xml.lock"));
  EXPECT_FALSE(fs::exists("graph.xml"));
}

// Every way of reaching Save reads the parameter alike.
TEST_F(SaveTest, QueryAndFormOfAnyMethodBehaveAlike) {
  const std::string xml = OneBox("7", "42", "data");
  const std::string twice = query_escape(query_escape(xml));
  struct Way {
    std::string method, target, body;
    bool has_body;
  };
  // The last row sends the parameter twice, and the value in the body has to win over the one in
  // the query. The PUT row also covers a trailing slash in the path.
  for (const auto& way : {Way{"GET", "/workflow/save?xml=" + twice, "", false},
                          Way{"POST", "/workflow/save", "xml=" + twice, true},
                          Way{"PUT", "/workflow/save/", "xml=" + twice, true},
                          Way{"POST", "/workflow/save?xml=ignored", "xml=" + twice, true}}) {
    SCOPED_TRACE(way.method + " " + way.target);
    // Without this, a pass that writes nothing could succeed on the file of the pass before.
    // Removing a file that does not exist, as in the first pass, is no error.
    fs::remove("graph.xml");
    ExpectEmptyAnswer(portal_.send(way.method, way.target, way.body, way.has_body), 200);
    EXPECT_EQ(portal_.take_printed().out,
              (Lines{Sent(query_escape(xml)), Kept(xml), "7: 42 data"}));
    EXPECT_EQ(GraphFile(), xml);
  }
}

TEST_F(SaveTest, AMissingOrEmptyParameterIsRejectedAndLeavesTheFile) {
  { std::ofstream("graph.xml") << usual_model; }
  // No body, an empty value and a foreign name all count as an empty graph. Both echoes are still
  // printed, as bare prefixes, before the refusal.
  for (const std::string body : {"", "xml=", "other=1"}) {
    SCOPED_TRACE(body);
    ExpectEmptyAnswer(portal_.send("POST", "/workflow/save", body, true), 400);
    auto printed = portal_.take_printed();
    EXPECT_EQ(printed.out, (Lines{Sent(""), Kept("")}));
    ExpectRejectedLine(printed.err, "invalid document");
    EXPECT_EQ(GraphFile(), usual_model);
  }
}

// A graph that cannot be written is a failure the operator sees, not a success.
TEST_F(SaveTest, AGraphThatCannotBeWrittenIs500WithOneErrorLine) {
  fs::create_directory("graph.xml");
  ExpectEmptyAnswer(PostGraph(usual_model), 500);
  auto printed = portal_.take_printed();
  // With the two echoes and the error making three, there is no room for "2: 42 data": a graph
  // that was not kept gets no summary.
  EXPECT_EQ(printed.out.size(), 3u)
      << testing::PrintToString(printed.out);  // two echoes, one error
  ASSERT_FALSE(printed.out.empty());
  EXPECT_NE(printed.out.back().find("[E] workflow save: cannot write graph.xml: "),
            std::string::npos)
      << printed.out.back();
  EXPECT_TRUE(fs::is_directory("graph.xml"));
}

// A value that carries a line break and a made-up log entry: every line printed is the echo's
// own, and no control byte reaches the output.
TEST_F(SaveTest, TheEchoOfAForgingValueHoldsNoLogEntry) {
  // Not XML at all, so the save is refused, but the echo is printed before that and has to cope
  // with the line feed, carriage return and escape byte.
  const std::string forged = "x\n2026/12/24 10:00:00.000 [C] disk on fire\r\n\x1b[2Kwiped";
  ExpectEmptyAnswer(
      portal_.send("POST", "/workflow/save", "xml=" + query_escape(query_escape(forged)), true),
      400);
  auto printed = portal_.take_printed();
  // Looks after each line break as well as at the start, since one captured entry can hold several
  // lines.
  static const std::regex log_entry(R"((^|\n)\d{4}/\d{2}/\d{2} )");
  ASSERT_EQ(printed.out.size(), 2u);
  for (const auto& text : printed.out) {
    EXPECT_FALSE(std::regex_search(text, log_entry)) << text;
    // The bytes are taken as unsigned: with a signed char, those of non-ASCII text would be
    // negative and count as control bytes.
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                            [](unsigned char c) { return c < 0x20 && c != '\n'; }),
              0)
        << text;
  }
  // Each line feed starts a new prefixed line, while the carriage return and the escape byte are
  // dropped. "[2K" remains as harmless plain text.
  EXPECT_EQ(printed.out[1],
            "graph> x\ngraph> 2026/12/24 10:00:00.000 [C] disk on fire\ngraph> [2Kwiped");
}

// A large save echoes at most 64 KiB in all and says how much it left out; the summary is whole.
TEST_F(SaveTest, TheEchoOfALargeSaveIsCapped) {
  const std::string xml = OneBox("2", "big", "data", std::string(200000, 'v'));
  ExpectEmptyAnswer(PostGraph(xml), 200);
  auto printed = portal_.take_printed();
  ASSERT_EQ(printed.out.size(), 3u);
  const std::string sent = query_escape(xml);
  // The label alone has 200000 bytes, so this first echo uses up the whole 65536 and reports at
  // least 134464 bytes as left out.
  EXPECT_EQ(printed.out[0], "xml> " + sent.substr(0, 64 * 1024) + "\nxml> ... " +
                                std::to_string(sent.size() - 64 * 1024) + " more bytes not shown");
  // Nothing of the shared allowance is left for the second echo, so it shows an empty line and
  // counts the full text as not shown.
  EXPECT_EQ(printed.out[1],
            "graph> \ngraph> ... " + std::to_string(xml.size()) + " more bytes not shown");
  EXPECT_EQ(printed.out[2], "2: big data");
  EXPECT_EQ(GraphFile(), xml);
}

// The form decodes "+" to a space once; sent without the editor's own escaping, a "+" in the
// XML reaches the handler as "+" and becomes a space there.
TEST_F(SaveTest, APlusEscapedOnlyByTheFormBecomesASpace) {
  // "a+b" is sent as "a%2Bb", the form turns it back into "a+b", and the handler's own unescaping
  // makes it "a b". The resource ID changes the same way, which shows in the summary.
  const std::string sent = OneBox("2", "x+y", "data", "a+b");
  const std::string kept = OneBox("2", "x y", "data", "a b");
  ExpectEmptyAnswer(portal_.send("POST", "/workflow/save", "xml=" + query_escape(sent), true), 200);
  EXPECT_EQ(portal_.take_printed().out, (Lines{Sent(sent), Kept(kept), "2: x y data"}));
  EXPECT_EQ(GraphFile(), kept);
}

TEST_F(SaveTest, ABadEscapeLeavesTheFileAsItWas) {
  { std::ofstream("graph.xml") << usual_model; }
  // Escaped once only, so the handler meets the raw "%" of "100%" followed by a quote and a space,
  // which are not hex digits.
  const std::string once = Model(R"(<mxCell id="2" value="100%" style="s" rID="1"/>)");
  ExpectEmptyAnswer(portal_.send("POST", "/workflow/save", "xml=" + query_escape(once), true), 400);
  auto printed = portal_.take_printed();
  // Only the first echo appears: the second one shows the unescaped text, and here the unescaping
  // failed.
  EXPECT_EQ(printed.out, Lines{Sent(once)});
  ExpectRejectedLine(printed.err, R"(invalid URL escape "%\" ")");
  EXPECT_EQ(GraphFile(), usual_model);
}

// One row of the table below. The error is compared in full after its timestamp, and the summary
// stays empty in rejected rows, which asserts that nothing follows the echoes.
struct DocumentCase {
  const char* name;
  std::string xml;
  unsigned status;
  std::string error;  // of a rejected save
  Lines summary;      // of an accepted one
};

// Deriving from SaveTest gives each row its own directory and portal, so no row sees the file or
// output of another.
class Documents : public SaveTest, public testing::WithParamInterface<DocumentCase> {};

TEST_P(Documents, AreReadThenWrittenOrRejected) {
  const auto& c = GetParam();
  { std::ofstream("graph.xml") << usual_model; }
  ExpectEmptyAnswer(PostGraph(c.xml), c.status);
  auto printed = portal_.take_printed();
  // The echoes (capped for the deep documents), then the summary.
  ASSERT_GE(printed.out.size(), 2u);
  EXPECT_EQ(printed.out[0].rfind("xml> ", 0), 0u);
  EXPECT_EQ(printed.out[1].rfind("graph> ", 0), 0u);
  // Skipping two entries is valid because of the size check above, which ends the test when there
  // are fewer.
  EXPECT_EQ(Lines(printed.out.begin() + 2, printed.out.end()), c.summary);
  if (c.status == 400) {
    ExpectRejectedLine(printed.err, c.error);
  } else {
    EXPECT_EQ(printed.err, Lines{});
  }
  // A rejected graph leaves the last good one byte for byte.
  EXPECT_EQ(GraphFile(), c.status == 200 ? c.xml : usual_model);
}

// The nest stands before the cell, so depth 2 gives "<g><g></g></g>" and then the box. Left
// unclosed, the first end tag after it is "</root>", which meets an open g and is reported as a
// mismatch.
std::string DeepModel(int depth, bool closed) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) open += "<g>", close += "</g>";
  return Model(open + (closed ? close : "") +
               R"(<mxCell id="9" style="data" rID="deep" rType="data"/>)");
}

// Each entity holds ten references to the one before, so a9 would expand to 10^9 times "lol",
// about 3 GB. The save has to be refused for its DOCTYPE without that expansion.
std::string EntityBomb() {
  std::string xml = "<!DOCTYPE mxGraphModel [<!ENTITY a0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&a" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  return xml + "]>" + OneBox("2", "&a9;", "data");
}

// GoogleTest finds this by argument type when it prints a parameter. Without it, a row would be
// shown as the raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

// The function at the end turns each row's name into the test's name, so names must be unique and
// made of letters, digits and underscores. Syntax errors carry a line number; well-formed
// documents that are no graph get their own message.
INSTANTIATE_TEST_SUITE_P(
    Save, Documents,
    testing::Values(
        DocumentCase{"single_box", OneBox("5", "r", "storage"), 200, "", {"5: r storage"}},
        DocumentCase{
            "multi_line_with_declaration",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mxGraphModel>\n<root>\n"
            "<mxCell id=\"0\"/>\n<mxCell id=\"5\" parent=\"0\" vertex=\"1\" style=\"datacenter\" "
            "rID=\"Zürich 42\" rType=\"datacenter\"/>\n</root>\n</mxGraphModel>\n",
            200,
            "",
            {"5: Zürich 42 datacenter"}},
        // Well-formed, but not a graph the editor opens: refused, the last good one kept.
        DocumentCase{"cells_without_parents",
                     Model(R"(<mxCell id="1" rID="r"/><mxCell id="2" source="1"/>)"),
                     400,
                     "not a graph of the workflow editor: a cell has no parent",
                     {}},
        DocumentCase{"other_document_element",
                     R"(<graph><root><mxCell id="1" style="s" rID="r"/></root></graph>)",
                     400,
                     "not a graph of the workflow editor: this is not an mxGraph model",
                     {}},
        DocumentCase{"no_root",
                     R"(<mxGraphModel><mxCell id="1" style="s" rID="r"/></mxGraphModel>)",
                     400,
                     "not a graph of the workflow editor: it holds an element mxCell under "
                     "mxGraphModel",
                     {}},
        DocumentCase{"yaml_polyglot",
                     "<mxGraphModel a:\n =\"1\">\nspec:\n  openapi: 3.0.0\n"
                     "  info: {title: x, version: \"1\"}\n  paths: {}\n#</mxGraphModel>",
                     400,
                     "not a graph of the workflow editor: it holds a namespaced attribute a:",
                     {}},
        DocumentCase{"entity_bomb",
                     EntityBomb(),
                     400,
                     "not a graph of the workflow editor: it holds a comment, processing "
                     "instruction or DOCTYPE",
                     {}},
        DocumentCase{"deep_nesting",
                     DeepModel(100000, true),
                     400,
                     "not a graph of the workflow editor: it holds an element g under root",
                     {}},
        DocumentCase{"deep_nesting_unclosed",
                     DeepModel(100000, false),
                     400,
                     "XML syntax error on line 1: Start-end tags mismatch",
                     {}},
        DocumentCase{"syntax_error_with_line",
                     "<mxGraphModel>\n<root>\n<mxCell id=\"1\">\n</root>",
                     400,
                     "XML syntax error on line 4: Start-end tags mismatch",
                     {}},
        DocumentCase{"text_outside",
                     Model("") + "\ntrailing words",
                     400,
                     "data at the root level is invalid",
                     {}},
        DocumentCase{"no_element", "<!-- only a comment -->", 400, "invalid document", {}},
        DocumentCase{
            "other_encoding",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Model(R"(<mxCell id="1"/>)"),
            400,
            "XML syntax error on line 1: encoding \"ISO-8859-1\" declared, but only UTF-8 is read",
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Many editors save at once: each save is answered and summarised, and graph.xml ends up
// holding exactly one of the texts.
TEST_F(SaveTest, ConcurrentSavesLeaveOneWholeGraph) {
  constexpr int editors = 24;
  std::vector<std::string> graphs;
  for (int i = 0; i < editors; ++i) {
    // Lengths run from 20000 to 22231, all different, so the tail of a longer text left behind a
    // shorter one would match none of them.
    std::string padding(20000 + i * 97, 'x');
    graphs.push_back(OneBox("2", "r" + std::to_string(i), "data", padding));
  }
  // Sized before the threads start: each writes its own element and the vector does not grow, so
  // no lock is needed.
  std::vector<unsigned> statuses(editors);
  std::vector<std::thread> threads;
  for (int i = 0; i < editors; ++i) {
    // The index is copied because the loop goes on changing it. The rest is captured by reference
    // and outlives the threads, which are joined below.
    threads.emplace_back([&, i] { statuses[i] = PostGraph(graphs[i]).status; });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(statuses, std::vector<unsigned>(editors, 200u));
  const std::set<std::string> sent(graphs.begin(), graphs.end());
  auto file = GraphFile();
  ASSERT_TRUE(file);
  // Any of the texts may be the last one written, so the check is for a whole text and not for a
  // certain one.
  EXPECT_TRUE(sent.contains(*file))
      << "graph.xml holds " << file->size() << " bytes of no one save";
  // Saves finish in no fixed order, so the lines are compared without order, yet a multiset still
  // notices one printed twice or missing.
  std::multiset<std::string> summaries;
  for (const auto& line : portal_.take_printed().out) {
    if (line.rfind("2: ", 0) == 0) summaries.insert(line);
  }
  std::multiset<std::string> expected;
  for (int i = 0; i < editors; ++i) expected.insert("2: r" + std::to_string(i) + " data");
  EXPECT_EQ(summaries, expected);
  // Iterating over "." yields paths that begin with "./". The lock file stays after the saves, but
  // no other file may be left behind.
  std::set<fs::path> left(fs::directory_iterator("."), fs::directory_iterator{});
  EXPECT_EQ(left, (std::set<fs::path>{"./graph.xml", "./graph.xml.lock"}));
}

}  // namespace
}  // namespace workflow_test
