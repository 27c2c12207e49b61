// Whether a saved text is a graph the workflow editor opens: the save keeps nothing else, so
// the portal never serves a visitor's document of another kind from its own origin.
#pragma once

#include <string>
#include <string_view>

namespace controllers {

// Empty when xml (already well-formed, see ReadGraphCells) is a model the editor reads back,
// else why not. The editor's own checks: the document element mxGraphModel; only the elements
// it writes (mxGraphModel, root, mxCell, mxGeometry, mxPoint, Array); a cell without rType has
// no style, a box's rType is a kind of resource, its rID is not empty and its style, if any,
// is its type. What its codec needs to rebuild the model: one root holding only cells, each
// with an id of its own; the first without a parent, every other one's parent a cell before
// it; vertex and edge "1" when given, never both; a link's source and target boxes of the
// model. And the form the editor writes: line breaks only between tags, and no text, comment,
// processing instruction (but the declaration), DOCTYPE or namespaced name.
std::string EditorGraphProblem(std::string_view xml);

}  // namespace controllers
