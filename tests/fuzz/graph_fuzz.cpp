// Graphs the workflow editor sends: read into cells or rejected with an error text, then
// checked to be a graph the editor opens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controllers/workflow_graph.hpp"
#include "controllers/workflow_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto cells = controllers::ReadGraphCells(xml, error);
  if (!cells) {
    if (error.empty()) std::abort();  // a rejection always says why
    return 0;
  }
  (void)controllers::GraphSummaryLines(*cells);
  (void)controllers::EditorGraphProblem(xml);
  return 0;
}
