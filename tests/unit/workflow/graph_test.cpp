/*
 * Gives XML texts to ReadGraphCells and checks either the lines GraphSummaryLines makes of the
 * cells or the error text. One table holds accepted documents, among them many that give no lines,
 * and the other holds rejected ones with their exact messages. Both tables name their tests after
 * the first field of a row. Inputs that have to be built in loops, such as chained entities and
 * very deep nesting, have tests of their own, which reuse the same helpers.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "controllers/workflow_graph.hpp"

namespace {

using controllers::GraphSummaryLines;
using controllers::ReadGraphCells;
using Lines = std::vector<std::string>;

// Puts the cells where the reader looks for them: directly below the one root element of an
// mxGraphModel.
std::string Model(const std::string& cells) {
  return "<mxGraphModel><root>" + cells + "</root></mxGraphModel>";
}

// A rejected document reports its error and returns a marker line, so the caller's comparison
// fails without an empty result being dereferenced.
Lines SummaryOf(const std::string& xml) {
  std::string error;
  auto cells = ReadGraphCells(xml, error);
  EXPECT_TRUE(cells) << error;
  return cells ? GraphSummaryLines(*cells) : Lines{"<rejected>"};
}

// GoogleTest builds the test name from name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct SummaryCase {
  const char* name;
  std::string xml;
  Lines lines;
};

// GoogleTest finds this overload through the namespace of the type; without it, a failure would
// print the struct as raw bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class Summary : public testing::TestWithParam<SummaryCase> {};

// Documents that are well formed but of another shape belong here, not among the rejected ones:
// another document element, no root, several roots or plain text give an empty list and no error.
TEST_P(Summary, PrintsTheLinesOfTheCellsInOrder) {
  EXPECT_EQ(SummaryOf(GetParam().xml), GetParam().lines);
}

// These cells have no style, rID, source or target and so add no line: usual_model expects lines
// for its cells 2 and 3 only.
const std::string bare_cells = R"(<mxCell id="0"/><mxCell id="1" parent="0"/>)";

// A cell needs an id to count at all. With style and rID it gives "id: rID rType", with <nil> for
// an absent rType; with source and target it gives a Link line, after the other if it has both.
// Presence decides, not content: four empty attributes still give a colon and two spaces.
INSTANTIATE_TEST_SUITE_P(
    Graphs, Summary,
    testing::Values(
        SummaryCase{"single_cell",
                    Model(R"(<mxCell id="7" style="s" rID="42" rType="data"/>)"),
                    {"7: 42 data"}},
        SummaryCase{
            "usual_model",
            Model(
                bare_cells +
                R"(<mxCell id="2" value="Set" style="rounded=1" vertex="1" parent="1" rID="42" rType="data">)"
                R"(<mxGeometry x="10" y="20" width="80" height="40" as="geometry"/></mxCell>)"
                R"(<mxCell id="3" style="edgeStyle=none" edge="1" parent="1" source="2" target="1">)"
                R"(<mxGeometry relative="1" as="geometry"/></mxCell>)"),
            {"2: 42 data", "Link: 2 1"}},
        SummaryCase{
            "no_rtype", Model(bare_cells + R"(<mxCell id="5" style="" rID="x"/>)"), {"5: x <nil>"}},
        SummaryCase{
            "empty_values_count", Model(R"(<mxCell id="" style="" rID="" rType=""/>)"), {":  "}},
        SummaryCase{"rid_without_style", Model(R"(<mxCell id="5" rID="x" rType="data"/>)"), {}},
        SummaryCase{"source_without_target",
                    Model(R"(<mxCell id="1"/><mxCell id="2" style="e" source="1"/>)"),
                    {}},
        SummaryCase{"target_without_source", Model(R"(<mxCell id="2" target="1"/>)"), {}},
        SummaryCase{
            "cell_without_id_passed_over",
            Model(
                R"(<mxCell style="s" rID="1" source="a" target="b"/><mxCell id="9" source="a" target="b"/>)"),
            {"Link: a b"}},
        SummaryCase{
            "box_that_is_also_a_link",
            Model(R"(<mxCell id="4" style="s" rID="8" rType="storage" source="1" target="2"/>)"),
            {"4: 8 storage", "Link: 1 2"}},
        SummaryCase{
            "document_order_among_other_children",
            Model(
                R"(<mxCell id="1" style="s" rID="a" rType="data"/><Other id="x" style="s" rID="no"/>)"
                R"(<mxCell id="2" style="s" rID="b" rType="computing"/>)"),
            {"1: a data", "2: b computing"}},
        SummaryCase{"entities_in_values",
                    Model(R"(<mxCell id="&#55;" style="s" rID="a&amp;b &lt;c&gt;" rType="data"/>)"),
                    {"7: a&b <c> data"}},
        SummaryCase{
            "prefixed_attributes_are_others",
            Model(
                R"(<mxCell xmlns:x="urn:x" id="1" style="s" x:rID="1" x:source="a" target="b"/>)"),
            {}},
        SummaryCase{"nested_cells_are_not_read",
                    Model(R"(<mxCell id="1"><mxCell id="2" style="s" rID="in"/></mxCell>)"),
                    {}},
        SummaryCase{"other_document_element",
                    R"(<graph><root><mxCell id="1" style="s" rID="2"/></root></graph>)",
                    {}},
        SummaryCase{
            "no_root", R"(<mxGraphModel><mxCell id="1" style="s" rID="2"/></mxGraphModel>)", {}},
        SummaryCase{
            "several_roots_are_a_list_not_the_root",
            R"(<mxGraphModel><root><mxCell id="1" style="s" rID="2"/></root><root/></mxGraphModel>)",
            {}},
        SummaryCase{"text_model", "<mxGraphModel>just text</mxGraphModel>", {}},
        SummaryCase{"declaration_bom_comments_and_blank_text",
                    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- saved -->\n" +
                        Model(R"(<mxCell id="1" style="s" rID="r" rType="datacenter"/>)") +
                        "\n  \n",
                    {"1: r datacenter"}},
        SummaryCase{"utf8_text",
                    Model("<mxCell id=\"1\" style=\"s\" rID=\"Zürich ✓ 𝄞\"/>"),
                    {"1: Zürich ✓ 𝄞 <nil>"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string xml;
  std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class Rejected : public testing::TestWithParam<ErrorCase> {};

// Both the missing result and the whole message are compared, so rewording an error means changing
// its row.
TEST_P(Rejected, GivesTheErrorText) {
  std::string error;
  EXPECT_FALSE(ReadGraphCells(GetParam().xml, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, Rejected,
    testing::Values(
        ErrorCase{"empty", "", "invalid document"},
        ErrorCase{"blank", " \n\t ", "invalid document"},
        ErrorCase{"comment_only", "<!-- nothing -->", "invalid document"},
        ErrorCase{"declaration_only", "<?xml version=\"1.0\"?>", "invalid document"},
        ErrorCase{"text_only", "hello", "data at the root level is invalid"},
        ErrorCase{"text_before", "x<mxGraphModel/>", "data at the root level is invalid"},
        ErrorCase{"text_after", "<mxGraphModel/>\n tail", "data at the root level is invalid"},
        ErrorCase{"cdata_outside", "<mxGraphModel/><![CDATA[x]]>",
                  "data at the root level is invalid"},
        ErrorCase{"second_element", "<mxGraphModel/><mxGraphModel/>",
                  "data at the root level is invalid"},
        ErrorCase{"unclosed", "<mxGraphModel>\n<root>\n</mxGraphModel>",
                  "XML syntax error on line 3: Start-end tags mismatch"},
        ErrorCase{"bad_attribute", "<mxGraphModel>\n<root>\n\n<mxCell id=7/>",
                  "XML syntax error on line 4: Error parsing element attribute"},
        ErrorCase{"stray_end_tag", "<a/>\n</a>",
                  "XML syntax error on line 2: Start-end tags mismatch"},
        ErrorCase{"other_encoding",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mxGraphModel/>",
                  "XML syntax error on line 1: encoding \"ISO-8859-1\" declared, but only UTF-8 "
                  "is read"},
        ErrorCase{"utf16_name", "<?xml version='1.0' encoding='UTF-16'?><a/>",
                  "XML syntax error on line 1: encoding \"UTF-16\" declared, but only UTF-8 is "
                  "read"},
        // 0x18 differs from '8' in the letter-case bit alone: not a way to spell the name.
        ErrorCase{"case_bit_name", "<?xml version='1.0' encoding='UTF-\x18'?><a/>",
                  "XML syntax error on line 1: encoding \"UTF-\x18\" declared, but only UTF-8 is "
                  "read"},
        ErrorCase{"latin1_byte", "<a>\n\n caf\xE9</a>",
                  "XML syntax error on line 3: invalid UTF-8"},
        ErrorCase{"overlong", "<a b=\"\xC0\xAF\"/>", "XML syntax error on line 1: invalid UTF-8"},
        ErrorCase{"surrogate", "<a>\n\xED\xA0\x80</a>",
                  "XML syntax error on line 2: invalid UTF-8"},
        ErrorCase{"truncated_sequence", "<a/>\xE2\x82",
                  "XML syntax error on line 1: invalid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the case_bit_name row: letters of the encoding name may differ in case, other
// characters may not.
TEST(ReadGraphCells, AcceptsTheUtf8NameInAnyCase) {
  for (const char* name : {"UTF-8", "utf-8", "Utf-8"}) {
    std::string error;
    auto xml = std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?>" +
               Model(R"(<mxCell id="1" style="s" rID="r"/>)");
    auto cells = ReadGraphCells(xml, error);
    ASSERT_TRUE(cells) << name << ": " << error;
    EXPECT_EQ(GraphSummaryLines(*cells), Lines{"1: r <nil>"});
  }
}

// Billion laughs: the entities are declared but never expanded.
TEST(ReadGraphCells, LeavesEntityReferencesUnexpanded) {
  // Each entity holds ten references to the one before it, so expanding lol9 in full would give
  // 10^9 copies of "lol", about 3 GB.
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE mxGraphModel [\n<!ENTITY lol0 \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "\">\n";
  }
  // The reference stands in an attribute and in the cell's text. The attribute keeps it literally,
  // whereas the predefined and numeric references in entities_in_values are decoded.
  xml += "]>\n" + Model(R"(<mxCell id="2" style="s" rID="&lol9;" rType="data">&lol9;</mxCell>)");
  EXPECT_EQ(SummaryOf(xml), Lines{"2: &lol9; data"});
}

TEST(ReadGraphCells, ReadsPastDeepNesting) {
  // Deep enough that a reader using a stack frame for each level would be likely to overflow the
  // stack.
  constexpr int depth = 200000;
  std::string open, close;
  for (int i = 0; i < depth; ++i) open += "<g>", close += "</g>";
  // The nested elements are closed before the cell starts, so the cell is still a direct child of
  // root and has to be found.
  EXPECT_EQ(SummaryOf(Model(open + close + R"(<mxCell id="9" style="s" rID="1" rType="data"/>)")),
            Lines{"9: 1 data"});

  std::string error;
  // Here the 200000 elements stay open when </root> arrives, so the failure path has to cope with
  // the depth too.
  EXPECT_FALSE(ReadGraphCells(Model(open), error));
  EXPECT_EQ(error.rfind("XML syntax error on line 1: ", 0), 0u) << error;

  // Nested constructs inside a DOCTYPE are skipped without recursion.
  std::string doctype = "<!DOCTYPE mxGraphModel [";
  // The openings all come before the first closing, so the sections nest 200000 deep instead of
  // following one another.
  for (int i = 0; i < depth; ++i) doctype += "<![";
  for (int i = 0; i < depth; ++i) doctype += "]]>";
  EXPECT_EQ(SummaryOf(doctype + "]>" + Model(R"(<mxCell id="9" style="s" rID="1"/>)")),
            Lines{"9: 1 <nil>"});
}

}  // namespace
