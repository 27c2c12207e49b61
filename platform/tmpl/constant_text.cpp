/*
 * Rebuilds each node list from the innermost bodies outwards, turning literal outputs into text
 * nodes and merging them with the text before them.
 */
#include "platform/tmpl/constant_text.hpp"

#include <string>
#include <vector>

#include "platform/tmpl/emit.hpp"

namespace platform::tmpl::detail {

namespace {

bool is_constant_output(const node& n) {
  return n.kind == node_kind::output && n.pipe.body.kind == expr_kind::literal;
}

void write_list(std::vector<node>& list) {
  std::vector<node> out;
  out.reserve(list.size());
  for (node& n : list) {
    write_list(n.body);
    write_list(n.else_body);
    if (is_constant_output(n)) {
      std::string text;
      emit_value(text, n.pipe.body.literal, n);
      node t;
      t.kind = node_kind::text;
      t.line = n.line;
      t.text = std::move(text);
      n = std::move(t);
    }
    // Checked after the conversion, so a literal that prints as nothing, such as null in HTML,
    // leaves no node and the texts around it still join.
    if (n.kind == node_kind::text && n.text.empty()) continue;
    if (n.kind == node_kind::text && !out.empty() && out.back().kind == node_kind::text) {
      out.back().text += n.text;
      continue;
    }
    out.push_back(std::move(n));
  }
  list = std::move(out);
}

}  // namespace

void write_constants(template_def& t) { write_list(t.body); }

}  // namespace platform::tmpl::detail
