// The parsed form of a template: built once, then only read by the executor.
#pragma once

#include "platform/tmpl/builtins.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/tmpl/field_lookup.hpp"
#include "platform/tmpl/value.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::tmpl::detail {

enum class expr_kind : std::uint8_t { dot, root, variable, literal, field, call };

// One name of a field chain, with where the records read there keep that field.
struct field_step {
  explicit field_step(std::string field_name) : name(std::move(field_name)) {}
  std::string name;
  member_cache place;
};

struct expr {
  expr_kind kind = expr_kind::dot;
  int line = 0;
  int slot = 0;                     // variable
  value literal;                    // literal
  std::unique_ptr<expr> base;       // field: the operand the chain starts from; null for dot
  std::vector<field_step> fields;  // field: names in order
  // call: exactly one of builtin and table_fn is set.
  const builtin* builtin_def = nullptr;
  const function* table_fn = nullptr;
  std::string name;
  std::vector<expr> args;
};

struct pipeline {
  expr body;
  std::vector<int> vars;  // slots declared (":=") or assigned ("=")
};

enum class node_kind : std::uint8_t {
  text,
  output,
  set,  // a pipeline that only declares or assigns variables
  if_node,
  with_node,
  range_node,
  call,  // {{template}} and {{block}}
  break_node,
  continue_node,
};

// How an output action's value is escaped, decided from the HTML context it sits in.
enum class escape_mode : std::uint8_t {
  html,
  url_start,
  url_scheme,
  url_path,
  url_query,
  srcset,
  json_data,  // in a <script type="application/ld+json"> or "application/json": as JSON
};

struct template_def;

struct node {
  node_kind kind = node_kind::text;
  escape_mode escape = escape_mode::html;
  predefined_escaper final_escaper = predefined_escaper::none;
  bool has_pipe = false;
  // with, range: the body may reassign a variable that the pipeline's value lives in, so the
  // executor holds a copy of the value while the body runs.
  bool copy_value = false;
  int line = 0;
  int call_id = -1;
  std::string text;
  pipeline pipe;
  std::vector<node> body;
  std::vector<node> else_body;
  const template_def* fallback = nullptr;  // {{block}}: its own body
};

struct template_def {
  std::string name;
  std::string file;
  int end_line = 0;
  int slots = 0;           // variables the executor reserves for one call
  std::vector<int> calls;  // every {{template}}/{{block}} call site in body
  std::vector<node> body;
};

struct call_site {
  std::string name;
  std::string file;
  int line = 0;
  const template_def* fallback = nullptr;  // set for {{block}}
};

}  // namespace platform::tmpl::detail
