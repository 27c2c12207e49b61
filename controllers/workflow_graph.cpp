/*
 * Parses a graph's text with pugixml, refuses what is not one UTF-8 document, and copies the
 * cells' attributes into strings that outlive the parsed tree. ReadGraphCells checks syntax,
 * declared encoding, bytes and then the root level; the first check that fails sets error and ends
 * the call. The other two functions need only the cells: one makes lines to print, the other a
 * count.
 */
#include "controllers/workflow_graph.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <pugixml.hpp>

#include "platform/text/ascii.hpp"
#include "platform/text/utf8.hpp"

namespace controllers {
namespace {

std::string SyntaxError(std::string_view xml, std::size_t offset, std::string_view message) {
  offset = std::min(offset, xml.size());
  auto line = 1 + std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
  return "XML syntax error on line " + std::to_string(line) + ": " + std::string(message);
}

// The offset of the first byte that does not start a well-formed UTF-8 sequence, or npos.
std::size_t InvalidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = platform::text::utf8_sequence_length(s.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

// Tests the handle first, because value() gives "" for an absent attribute as well as for an empty
// one.
std::optional<std::string> Attribute(const pugi::xml_node& node, const char* name) {
  auto a = node.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

// Only the one child of that name counts: several of them are a list, not the element.
pugi::xml_node SingleChild(const pugi::xml_node& parent, const char* name) {
  // With two children of that name the result is a null node, whose own children are an empty
  // range, so the caller finds no cells.
  auto first = parent.child(name);
  if (first && first.next_sibling(name)) return {};
  return first;
}

}  // namespace

std::optional<std::vector<GraphCell>> ReadGraphCells(std::string_view xml, std::string& error) {
  // Fragment mode keeps text outside the document element, so it can be refused below;
  // DOCTYPE is skipped and entity references other than the five built-in ones stay as
  // written, which keeps entity bombs harmless.
  constexpr unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_fragment;
  pugi::xml_document doc;
  // load_buffer parses a copy, so xml keeps its bytes for the line counts and the UTF-8 check
  // below.
  auto parsed = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
  if (!parsed) {
    error = SyntaxError(xml, static_cast<std::size_t>(parsed.offset), parsed.description());
    return std::nullopt;
  }
  // An element may also be called "xml", hence the type test. A declaration without an encoding
  // passes, as UTF-8 is XML's default.
  if (auto decl = doc.child("xml"); decl.type() == pugi::node_declaration) {
    auto encoding = decl.attribute("encoding");
    if (encoding && !platform::text::iequals(encoding.value(), "utf-8")) {
      error = SyntaxError(
          xml, 0,
          "encoding \"" + std::string(encoding.value()) + "\" declared, but only UTF-8 is read");
      return std::nullopt;
    }
  }
  // pugixml does not validate UTF-8, so a document it accepted can still hold malformed sequences.
  if (auto bad = InvalidUtf8(xml); bad != std::string_view::npos) {
    error = SyntaxError(xml, bad, "invalid UTF-8");
    return std::nullopt;
  }

  pugi::xml_node document_element;
  for (auto node : doc.children()) {
    const auto type = node.type();
    // document_element is set only after this test, so the first element passes and a second is
    // refused.
    const bool extra_element = type == pugi::node_element && document_element;
    if (type == pugi::node_pcdata || type == pugi::node_cdata || extra_element) {
      error = "data at the root level is invalid";
      return std::nullopt;
    }
    if (type == pugi::node_element) document_element = node;
  }
  if (!document_element) {
    error = "invalid document";
    return std::nullopt;
  }

  std::vector<GraphCell> cells;
  // An empty list, not an error: in Save it is EditorGraphProblem that then refuses the document.
  if (std::strcmp(document_element.name(), "mxGraphModel") != 0) return cells;
  auto root = SingleChild(document_element, "root");
  for (auto cell : root.children("mxCell")) {
    cells.push_back({Attribute(cell, "id"), Attribute(cell, "style"), Attribute(cell, "rID"),
                     Attribute(cell, "rType"), Attribute(cell, "source"),
                     Attribute(cell, "target")});
  }
  return cells;
}

std::vector<std::string> GraphSummaryLines(const std::vector<GraphCell>& cells) {
  std::vector<std::string> lines;
  for (const auto& cell : cells) {
    if (!cell.id) continue;
    // The two tests are independent, so a cell that is both box and link gives two lines, the box
    // first.
    if (cell.style && cell.rID) {
      lines.push_back(*cell.id + ": " + *cell.rID + " " + cell.rType.value_or("<nil>"));
    }
    if (cell.source && cell.target) {
      lines.push_back("Link: " + *cell.source + " " + *cell.target);
    }
  }
  return lines;
}

// Tests rType alone, so a cell with rType but no style is counted here yet gets no box line from
// GraphSummaryLines.
std::int64_t BoxCount(const std::vector<GraphCell>& cells) {
  return std::count_if(cells.begin(), cells.end(),
                       [](const GraphCell& c) { return c.rType.has_value(); });
}

}  // namespace controllers
