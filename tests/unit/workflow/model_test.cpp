// Which saved texts are graphs the editor opens: a table of documents accepted and refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "controllers/workflow_model.hpp"

namespace {

using controllers::EditorGraphProblem;

// The two cells every model of the editor starts with, then cells.
std::string EditorModel(const std::string& cells) {
  return R"(<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>)" + cells +
         "</root></mxGraphModel>";
}

const std::string box =
    R"(<mxCell id="2" value="Sea &amp; sky&#xa;2026" style="data" vertex="1" parent="1" rID="d1" rType="data">)"
    R"(<mxGeometry x="20" y="20" width="150" height="54" as="geometry"/></mxCell>)";
const std::string other_box =
    R"(<mxCell id="3" value="Aligner" vertex="1" parent="1" rID="c1" rType="computing"/>)";
const std::string link =
    R"(<mxCell id="4" value="" edge="1" parent="1" source="2" target="3">)"
    R"(<mxGeometry relative="1" as="geometry"><Array as="points"><mxPoint x="5" y="6"/></Array>)"
    R"(<mxPoint x="1" y="2" as="sourcePoint"/></mxGeometry></mxCell>)";

struct Row {
  const char* name;
  std::string xml;
  std::string problem;  // empty: accepted
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class EditorGraph : public testing::TestWithParam<Row> {};

TEST_P(EditorGraph, IsAcceptedOrRefusedWithItsReason) {
  EXPECT_EQ(EditorGraphProblem(GetParam().xml), GetParam().problem);
}

// An XML document that YAML reads as a mapping with a key "spec": an API description.
const std::string yaml_polyglot =
    "<mxGraphModel a:\n =\"1\">\nspec:\n  openapi: 3.0.0\n  info: {title: x, version: \"1\"}\n"
    "#</mxGraphModel>";

INSTANTIATE_TEST_SUITE_P(
    Documents, EditorGraph,
    testing::Values(
        Row{"empty_model", EditorModel(""), ""},
        Row{"boxes_and_a_link", EditorModel(box + other_box + link), ""},
        Row{"link_before_its_boxes", EditorModel(link + box + other_box), ""},
        Row{"declaration_and_blank_lines_between_tags",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + EditorModel("\n  " + box + "\n") +
                "\n",
            ""},
        Row{"yaml_polyglot", yaml_polyglot, "it holds a namespaced attribute a:"},
        Row{"line_break_between_attributes",
            "<mxGraphModel><root><mxCell\nid=\"0\"/></root></mxGraphModel>", "a tag spans lines"},
        Row{"yaml_in_text",
            "<mxGraphModel><root><mxCell id=\"0\"/></root>\nspec: {}\n</mxGraphModel>",
            "it holds text"},
        Row{"line_break_in_a_value",
            "<mxGraphModel><root><mxCell id=\"0\" value=\"a: b\nspec: "
            "{}\n#\"/></root></mxGraphModel>",
            "a tag spans lines"},
        Row{"cdata", EditorModel("<![CDATA[spec: {}]]>"), "it holds text"},
        Row{"comment", EditorModel("<!--\nspec: {}\n-->"),
            "it holds a comment, processing instruction or DOCTYPE"},
        Row{"comment_outside", EditorModel("") + "<!-- x -->",
            "it holds a comment, processing instruction or DOCTYPE"},
        Row{"processing_instruction", "<?xml-stylesheet href=\"a.xsl\"?>" + EditorModel(""),
            "it holds a comment, processing instruction or DOCTYPE"},
        Row{"doctype", "<!DOCTYPE mxGraphModel [<!ENTITY e \"x\">]>" + EditorModel(""),
            "it holds a comment, processing instruction or DOCTYPE"},
        Row{"other_document_element", "<graph><root><mxCell id=\"0\"/></root></graph>",
            "this is not an mxGraph model"},
        Row{"svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>)",
            "this is not an mxGraph model"},
        Row{"html_element", EditorModel(R"(<mxCell id="2" parent="1"><html/></mxCell>)"),
            "it holds an element html under mxCell"},
        Row{"user_object", EditorModel(R"(<Object id="2" parent="1"/>)"),
            "it holds an element Object under root"},
        Row{"cell_outside_root",
            R"(<mxGraphModel><mxCell id="0"/><root><mxCell id="1"/></root></mxGraphModel>)",
            "it holds an element mxCell under mxGraphModel"},
        Row{"geometry_under_root", EditorModel(R"(<mxGeometry as="geometry"/>)"),
            "it holds an element mxGeometry under root"},
        Row{"nested_cell",
            EditorModel(R"(<mxCell id="2" parent="1"><mxCell id="3" parent="2"/></mxCell>)"),
            "it holds an element mxCell under mxCell"},
        Row{"namespaced_attribute", EditorModel(R"(<mxCell id="2" parent="1" xlink:href="x"/>)"),
            "it holds a namespaced attribute xlink:href"},
        Row{"no_root", "<mxGraphModel/>", "it has not one root"},
        Row{"two_roots", "<mxGraphModel><root><mxCell id=\"0\"/></root><root/></mxGraphModel>",
            "it has not one root"},
        Row{"empty_root", "<mxGraphModel><root/></mxGraphModel>", "its root holds no cell"},
        Row{"cell_without_id", EditorModel(R"(<mxCell parent="1"/>)"), "a cell has no id"},
        Row{"empty_id", EditorModel(R"(<mxCell id="" parent="1"/>)"), "a cell has no id"},
        Row{"duplicate_id", EditorModel(R"(<mxCell id="1" parent="0"/>)"),
            "two cells have the id 1"},
        Row{"first_cell_with_parent",
            R"(<mxGraphModel><root><mxCell id="0" parent="0"/></root></mxGraphModel>)",
            "the first cell has a parent"},
        Row{"second_root_cell", EditorModel(R"(<mxCell id="2"/>)"), "a cell has no parent"},
        Row{"missing_parent", EditorModel(R"(<mxCell id="2" parent="9"/>)"),
            "the parent of cell 2 does not come before it"},
        Row{"parent_after_child",
            EditorModel(R"(<mxCell id="2" parent="3"/><mxCell id="3" parent="1"/>)"),
            "the parent of cell 2 does not come before it"},
        Row{"vertex_of_another_value", EditorModel(R"(<mxCell id="2" parent="1" vertex="true"/>)"),
            "cell 2 is not one vertex or one edge"},
        Row{"vertex_and_edge", EditorModel(R"(<mxCell id="2" parent="1" vertex="1" edge="1"/>)"),
            "cell 2 is not one vertex or one edge"},
        Row{"style_without_type",
            EditorModel(R"(<mxCell id="2" parent="1" vertex="1" style="html=1"/>)"),
            "a cell has a style of its own"},
        Row{"unknown_type",
            EditorModel(R"(<mxCell id="2" parent="1" vertex="1" rID="x" rType="script"/>)"),
            "a box has the unknown type script"},
        Row{"box_without_id",
            EditorModel(R"(<mxCell id="2" parent="1" vertex="1" rID="" rType="data"/>)"),
            "a box has no resource ID or a style other than its type"},
        Row{"box_of_another_style",
            EditorModel(
                R"(<mxCell id="2" parent="1" vertex="1" rID="x" rType="data" style="storage"/>)"),
            "a box has no resource ID or a style other than its type"},
        Row{"dangling_link",
            EditorModel(box + R"(<mxCell id="4" edge="1" parent="1" source="2"/>)"),
            "link 4 has no box as its target"},
        Row{"link_to_a_missing_cell",
            EditorModel(box + R"(<mxCell id="4" edge="1" parent="1" source="2" target="8"/>)"),
            "link 4 has no box as its target"},
        Row{"link_to_a_link",
            EditorModel(box + other_box + link +
                        R"(<mxCell id="5" edge="1" parent="1" source="4" target="3"/>)"),
            "link 5 has no box as its source"},
        Row{"source_on_a_box",
            EditorModel(box + R"(<mxCell id="3" vertex="1" parent="1" source="2"/>)"),
            "cell 3 has a source but is no link"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
