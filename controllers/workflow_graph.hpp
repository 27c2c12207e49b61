// Reading the cells of an mxGraph model that the workflow editor sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace controllers {

// One mxCell of mxGraphModel/root, with the attributes the summary reads; an absent
// attribute is nullopt.
struct GraphCell {
  std::optional<std::string> id;
  std::optional<std::string> style;
  std::optional<std::string> rID;
  std::optional<std::string> rType;
  std::optional<std::string> source;
  std::optional<std::string> target;
};

// The mxCell children of mxGraphModel/root in document order. A graph of another shape has
// no cells. nullopt with the error text when xml is not one well-formed UTF-8 document.
// Entity references are never expanded, so the memory used stays in proportion to xml.
std::optional<std::vector<GraphCell>> ReadGraphCells(std::string_view xml, std::string& error);

// "7: 42 data" for each box (a cell with style and rID; "<nil>" for a missing rType) and
// "Link: 3 7" for each link (a cell with source and target), in cell order. Cells without
// an id are passed over.
std::vector<std::string> GraphSummaryLines(const std::vector<GraphCell>& cells);

// The boxes among cells: those with an rType, each a resource.
std::int64_t BoxCount(const std::vector<GraphCell>& cells);

}  // namespace controllers
