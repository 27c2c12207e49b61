#include "controllers/workflow_model.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <pugixml.hpp>
#include <unordered_map>

namespace controllers {
namespace {

constexpr const char* kNotMarkup = "it holds a comment, processing instruction or DOCTYPE";

constexpr std::array<std::string_view, 4> kKinds{"data", "computing", "datacenter", "storage"};

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// A line break inside a tag (between attributes or in a raw attribute value). Without one, and
// without text, every line of the document starts with a tag, so no reader of another format
// (YAML, say) finds a key of its own in it.
bool LineBreakInTag(std::string_view xml) {
  char quote = 0;
  bool in_tag = false;
  for (char c : xml) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (!in_tag) {
      in_tag = c == '<';
      continue;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      in_tag = false;
    }
    if (c == '\n' || c == '\r') return true;
  }
  return false;
}

// The parents an element of each name may have in the model.
bool AllowedUnder(const pugi::xml_node& element, const pugi::xml_node& parent) {
  if (Is(element, "root")) return Is(parent, "mxGraphModel");
  if (Is(element, "mxCell")) return Is(parent, "root");
  if (Is(element, "mxGeometry")) return Is(parent, "mxCell");
  if (Is(element, "Array")) return Is(parent, "mxGeometry");
  if (Is(element, "mxPoint")) return Is(parent, "mxGeometry") || Is(parent, "Array");
  return false;
}

// The node after node in document order below top; null after the last. A loop, not a
// recursion: nesting has no bound here.
pugi::xml_node Next(pugi::xml_node node, const pugi::xml_node& top) {
  if (auto child = node.first_child()) return child;
  for (; node != top; node = node.parent())
    if (auto sibling = node.next_sibling()) return sibling;
  return {};
}

// Why top and the nodes under it are not what the editor writes; empty when they are.
std::string ShapeProblem(const pugi::xml_node& top) {
  for (auto node = top; node; node = Next(node, top)) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return "it holds text";
    if (node.type() != pugi::node_element) return kNotMarkup;
    if (node != top && !AllowedUnder(node, node.parent()))
      return "it holds an element " + std::string(node.name()) + " under " + node.parent().name();
    for (auto a : node.attributes()) {
      if (std::strchr(a.name(), ':'))
        return "it holds a namespaced attribute " + std::string(a.name());
    }
  }
  return {};
}

// "1" or absent; anything else is not what the editor writes.
bool Flag(const pugi::xml_node& cell, const char* name, bool& set) {
  auto a = cell.attribute(name);
  set = a && std::strcmp(a.value(), "1") == 0;
  return !a || set;
}

std::string BoxProblem(const pugi::xml_node& cell) {
  auto type = cell.attribute("rType");
  auto style = cell.attribute("style");
  if (!type) return style ? "a cell has a style of its own" : "";
  if (std::find(kKinds.begin(), kKinds.end(), std::string_view(type.value())) == kKinds.end())
    return "a box has the unknown type " + std::string(type.value());
  if (!*cell.attribute("rID").value() || (style && std::strcmp(style.value(), type.value()) != 0))
    return "a box has no resource ID or a style other than its type";
  return {};
}

std::string CellsProblem(const pugi::xml_node& root) {
  std::unordered_map<std::string_view, bool> vertex_of;  // by id
  bool first = true;
  for (auto cell : root.children("mxCell")) {
    const std::string_view id = cell.attribute("id").value();
    if (id.empty()) return "a cell has no id";
    const auto parent = cell.attribute("parent");
    if (first != !parent) return first ? "the first cell has a parent" : "a cell has no parent";
    if (parent && !vertex_of.contains(parent.value()))
      return "the parent of cell " + std::string(id) + " does not come before it";
    bool vertex = false, edge = false;
    if (!Flag(cell, "vertex", vertex) || !Flag(cell, "edge", edge) || (vertex && edge))
      return "cell " + std::string(id) + " is not one vertex or one edge";
    if (auto problem = BoxProblem(cell); !problem.empty()) return problem;
    if (!vertex_of.emplace(id, vertex).second) return "two cells have the id " + std::string(id);
    first = false;
  }
  if (first) return "its root holds no cell";
  // Links may join boxes written after them.
  for (auto cell : root.children("mxCell")) {
    const std::string id = cell.attribute("id").value();
    const bool edge = cell.attribute("edge");
    for (const char* end : {"source", "target"}) {
      const auto ref = cell.attribute(end);
      if (!edge && ref) return "cell " + id + " has a " + end + " but is no link";
      if (!edge) continue;
      const auto named = ref ? vertex_of.find(ref.value()) : vertex_of.end();
      if (named == vertex_of.end() || !named->second)
        return "link " + id + " has no box as its " + end;
    }
  }
  return {};
}

}  // namespace

std::string EditorGraphProblem(std::string_view xml) {
  // Comments, processing instructions and DOCTYPE are kept, to be refused: the editor writes
  // none. Attribute values keep their own white space.
  constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                               pugi::parse_declaration | pugi::parse_doctype |
                               pugi::parse_comments | pugi::parse_pi;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8))
    return "it is not well-formed";
  pugi::xml_node top;
  for (auto node : doc.children()) {
    if (node.type() == pugi::node_element) {
      top = node;
    } else if (node.type() != pugi::node_declaration) {
      return kNotMarkup;
    }
  }
  if (!top || !Is(top, "mxGraphModel")) return "this is not an mxGraph model";
  if (auto problem = ShapeProblem(top); !problem.empty()) return problem;
  if (LineBreakInTag(xml)) return "a tag spans lines";
  const auto root = top.child("root");
  if (!root || root.next_sibling()) return "it has not one root";
  return CellsProblem(root);
}

}  // namespace controllers
