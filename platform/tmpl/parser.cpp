/*
 * Builds the node tree of one template file by recursive descent over the tokens of its whole
 * text. Lists of nodes lead to actions, actions to pipelines, and pipelines to commands and
 * operands, all moving one shared cursor forward. Variables are resolved to numbered slots while
 * parsing, and defines, blocks and call sites are collected in the parsed_file beside the main
 * template. A method that fails records its message and returns false, and its callers stop at
 * once, so an output is only meaningful after true.
 */
#include "platform/tmpl/parser.hpp"

#include "platform/tmpl/lexer.hpp"
#include "platform/tmpl/literals.hpp"

#include <algorithm>
#include <span>

namespace platform::tmpl::detail {

namespace {

// Bounds the recursion of parsing and, with it, of escaping and executing one template.
constexpr int max_nesting_depth = 100;

// The same kinds that parse_operand accepts. Argument lists end at the first token outside this
// set, so a new kind of operand has to be added in both places.
bool is_operand_start(token_kind k) {
  switch (k) {
    case token_kind::identifier:
    case token_kind::field:
    case token_kind::variable:
    case token_kind::string:
    case token_kind::number:
    case token_kind::character:
    case token_kind::dot:
    case token_kind::lparen:
      return true;
    default:
      return false;
  }
}

// Whether e reads one of the variables in slots.
bool reads_any(const expr& e, std::span<const int> slots) {
  // A field chain such as $x.Name keeps $x in its base, and a pipeline keeps its earlier stages in
  // args, so both are searched.
  if (e.kind == expr_kind::variable && std::ranges::find(slots, e.slot) != slots.end()) return true;
  if (e.base && reads_any(*e.base, slots)) return true;
  return std::ranges::any_of(e.args, [&](const expr& a) { return reads_any(a, slots); });
}

// The lexer strips the dot from a field's text, so it is put back for the message.
std::string describe(const token& t) {
  switch (t.kind) {
    case token_kind::right:
      return "\"}}\"";
    case token_kind::eof:
      return "end of file";
    case token_kind::text:
      return "text";
    case token_kind::field:
      return "\"." + std::string(t.text) + "\"";
    default:
      return "\"" + std::string(t.text) + "\"";
  }
}

// Holds the state of a single run and is not reset for a second one. Tokens and variable names are
// views, so the text has to stay alive until run returns; what goes into the tree as a name or
// text is copied.
class parser {
 public:
  parser(std::string_view file, const function_table& functions, int first_call_id,
         parsed_file& out)
      : file_(file), functions_(functions), first_call_id_(first_call_id), out_(out) {}

  // Relies on lex ending toks_ with an eof token, which ends the outermost list and gives the last
  // line.
  bool run(std::string_view text, std::string& error) {
    std::string lex_error;
    int line = 0;
    if (!lex(text, toks_, lex_error, line)) {
      fail(line, lex_error);
      error = std::move(error_);
      return false;
    }
    out_.main = std::make_unique<template_def>();
    out_.main->name = std::string(file_);
    out_.main->file = std::string(file_);
    def_ = out_.main.get();
    stop how;
    // The file's own list has no {{end}}, so a stray {{end}} or {{else}} stops it early and is
    // reported by expect_stop.
    if (!parse_list(def_->body, how, true) || !expect_stop(how, stop::eof, "")) {
      error = std::move(error_);
      return false;
    }
    def_->end_line = toks_.back().line;
    return true;
  }

 private:
  // What ended a list. The list accepts each of them and leaves it to the construct that opened it
  // to judge.
  enum class stop { eof, end, else_ };

  struct variable {
    std::string_view name;
    int slot;
  };

  // Returns false so that callers can write "return fail(...)". A later call would replace the
  // message, which is why nothing is parsed after a failure.
  bool fail(int line, std::string message) {
    error_ = std::string(file_) + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  // Looking past the end gives the last token again. toks_ does not change after lexing, so the
  // reference stays valid while pos_ moves on.
  const token& peek(std::size_t ahead = 0) const {
    std::size_t i = pos_ + ahead;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }

  // Consumes the token only when it matches.
  bool expect(token_kind k, std::string_view where) {
    const token& t = peek();
    if (t.kind != k) return fail(t.line, "unexpected " + describe(t) + " in " + std::string(where));
    ++pos_;
    return true;
  }

  // Checks how a list ended against what its construct needs.
  bool expect_stop(stop how, stop wanted, std::string_view construct) {
    // A second {{else}} in an {{if}} arrives here as else_ where end is wanted and is reported as
    // unexpected.
    if (how == wanted) return true;
    if (how == stop::end) return fail(stop_line_, "unexpected {{end}}");
    if (how == stop::else_) return fail(stop_line_, "unexpected {{else}}");
    return fail(stop_line_, "unexpected end of file: missing {{end}} for " +
                                std::string(construct) + " at line " + std::to_string(open_line_));
  }

  // depth_ is shared by nested lists, pipeline stages and parentheses, so the limit applies to
  // their sum.
  bool parse_list(std::vector<node>& out, stop& how, bool top) {
    if (++depth_ > max_nesting_depth) return fail(peek().line, "templates nested too deeply");
    bool ok = list_items(out, how, top);
    --depth_;
    return ok;
  }

  // Appends nodes to out until an {{end}}, an {{else}} or the end of the file. how and stop_line_
  // then tell what stopped it and where.
  bool list_items(std::vector<node>& out, stop& how, bool top) {
    while (true) {
      const token& t = peek();
      if (t.kind == token_kind::eof) {
        how = stop::eof;
        stop_line_ = t.line;
        return true;
      }
      if (t.kind == token_kind::text) {
        // Text tokens can follow each other with no node between them, for instance around a
        // {{define}}, which adds none to the list: the text before and after it becomes one node.
        if (!out.empty() && out.back().kind == node_kind::text) {
          out.back().text += t.text;
        } else {
          node n;
          n.kind = node_kind::text;
          n.line = t.line;
          n.text = std::string(t.text);
          out.push_back(std::move(n));
        }
        ++pos_;
        continue;
      }
      ++pos_;  // {{
      const token& k = peek();
      std::string_view word = k.kind == token_kind::identifier ? k.text : std::string_view();
      // {{end}} is consumed whole, but after else the closing delimiter is left unread, because
      // "else if" and "else with" may go on from there.
      if (word == "end" || word == "else") {
        ++pos_;
        how = word == "end" ? stop::end : stop::else_;
        stop_line_ = k.line;
        return how == stop::else_ || expect(token_kind::right, "{{end}}");
      }
      if (!action(out, k, word, top)) return false;
    }
  }

  // One {{...}} after its opening delimiter; k is its first token.
  bool action(std::vector<node>& out, const token& k, std::string_view word, bool top) {
    bool keyword = word == "if" || word == "with" || word == "range" || word == "define" ||
                   word == "template" || word == "block" || word == "break" || word == "continue";
    // Without a keyword, k already belongs to the pipeline, so it is not skipped.
    if (!keyword) return parse_action(out, k.line);
    ++pos_;
    if (word == "if") return parse_if(out, node_kind::if_node, k.line);
    if (word == "with") return parse_if(out, node_kind::with_node, k.line);
    if (word == "range") return parse_range(out, k.line);
    if (word == "template") return parse_call(out, k.line, false);
    if (word == "block") return parse_call(out, k.line, true);
    // Only run parses a list with top set, so a define inside an {{if}}, a {{block}} or another
    // define is refused.
    if (word == "define")
      return top ? parse_define(k.line)
                 : fail(k.line, "{{define}} is only allowed at the top level of a file");
    return parse_loop_control(out, word, k.line);
  }

  // An action that declares or assigns becomes a set node, any other an output node: {{$x := 1}}
  // sets, {{$x}} outputs.
  bool parse_action(std::vector<node>& out, int line) {
    node n;
    n.line = line;
    if (!parse_pipeline(n.pipe, 1, true, "action") || !expect(token_kind::right, "action"))
      return false;
    n.kind = n.pipe.vars.empty() ? node_kind::output : node_kind::set;
    // The last stage is the outermost call, so this looks at the function that ends the pipeline:
    // in {{.X | f | g}} it is g.
    if (n.pipe.body.kind == expr_kind::call && n.pipe.body.builtin_def)
      n.final_escaper = n.pipe.body.builtin_def->escaper;
    out.push_back(std::move(n));
    return true;
  }

  // Parses {{if}} and {{with}}. A variable declared in the pipeline is visible in both branches,
  // one declared in the body only there; scope and inner mark the two points to which vars_ is cut
  // back.
  bool parse_if(std::vector<node>& out, node_kind kind, int line) {
    std::string_view name = kind == node_kind::if_node ? "{{if}}" : "{{with}}";
    std::size_t scope = vars_.size();
    node n;
    n.kind = kind;
    n.line = line;
    if (!parse_pipeline(n.pipe, 1, true, name) || !expect(token_kind::right, name)) return false;
    std::size_t inner = vars_.size();
    stop how;
    // open_line_ names the innermost open construct for the "missing {{end}}" message, so the
    // outer line is put back once this one is closed.
    int saved_open = open_line_;
    open_line_ = line;
    std::size_t assigned_before = assigned_.size();
    if (!parse_list(n.body, how, false)) return false;
    // Taken before the else branch is parsed, so only assignments in the body count: {{with
    // $x}}{{$x = 2}}{{end}} sets the flag.
    n.copy_value = kind == node_kind::with_node && body_reassigns(n.pipe.body, assigned_before);
    vars_.resize(inner);
    if (how == stop::else_) {
      const token& t = peek();
      std::string_view again = kind == node_kind::if_node ? "if" : "with";
      if (t.kind == token_kind::identifier && t.text == again) {
        // {{else if}}: a nested construct that shares the closing {{end}}.
        ++pos_;
        // The nested construct has consumed the shared {{end}}, so this one counts as ended too.
        if (!parse_if(n.else_body, kind, t.line)) return false;
        how = stop::end;
      } else {
        if (!expect(token_kind::right, "{{else}}") || !parse_list(n.else_body, how, false))
          return false;
      }
    }
    if (!expect_stop(how, stop::end, name)) return false;
    open_line_ = saved_open;
    vars_.resize(scope);
    out.push_back(std::move(n));
    return true;
  }

  // Takes up to two variables, and only with ":=". With "=" the variable is read as a plain value
  // and the operator then fails as an unexpected token.
  bool parse_range(std::vector<node>& out, int line) {
    std::size_t scope = vars_.size();
    node n;
    n.kind = node_kind::range_node;
    n.line = line;
    if (!parse_pipeline(n.pipe, 2, false, "{{range}}") || !expect(token_kind::right, "{{range}}"))
      return false;
    stop how;
    int saved_open = open_line_;
    open_line_ = line;
    // Counted for the body alone. A {{break}} in the else branch belongs to an enclosing range, or
    // is an error if there is none.
    ++loops_;
    std::size_t assigned_before = assigned_.size();
    bool ok = parse_list(n.body, how, false);
    --loops_;
    if (!ok) return false;
    n.copy_value = body_reassigns(n.pipe.body, assigned_before);
    // Unlike in parse_if, the pipeline's variables are dropped before the else branch, which
    // cannot see them.
    vars_.resize(scope);
    if (how == stop::else_ &&
        (!expect(token_kind::right, "{{else}}") || !parse_list(n.else_body, how, false)))
      return false;
    if (!expect_stop(how, stop::end, "{{range}}")) return false;
    open_line_ = saved_open;
    out.push_back(std::move(n));
    return true;
  }

  // Whether a body parsed since assigned_ had assigned_before entries assigns a variable that
  // e reads.
  bool body_reassigns(const expr& e, std::size_t assigned_before) const {
    // assigned_ only grows while a template is parsed, so the entries from assigned_before on are
    // those of the body, nested constructs included.
    return reads_any(e, std::span<const int>(assigned_).subspan(assigned_before));
  }

  // parse_body sets loops_ to 0, so a block inside a range cannot break out of that range.
  bool parse_loop_control(std::vector<node>& out, std::string_view word, int line) {
    if (loops_ == 0) return fail(line, "{{" + std::string(word) + "}} outside {{range}}");
    if (!expect(token_kind::right, "{{" + std::string(word) + "}}")) return false;
    node n;
    n.kind = word == "break" ? node_kind::break_node : node_kind::continue_node;
    n.line = line;
    out.push_back(std::move(n));
    return true;
  }

  // name must come in empty, since unquote appends to it for the "..." form.
  bool parse_name(std::string& name, std::string_view where) {
    const token& t = peek();
    if (t.kind != token_kind::string)
      return fail(t.line, "expected a quoted template name in " + std::string(where) + ", found " +
                              describe(t));
    ++pos_;
    if (!unquote(t.text, name)) return fail(t.line, "malformed quoted text " + std::string(t.text));
    return true;
  }

  // Parses a body that is a template of its own: its own variables, not inside a loop.
  bool parse_body(template_def& def, int line, std::string_view construct) {
    template_def* saved_def = def_;
    std::vector<variable> saved_vars;
    // Slots are numbered per template, so a slot in vars_ or assigned_ would mean another variable
    // in the new body. Both start empty and come back afterwards, even on failure. depth_ is kept,
    // because the body still nests inside the surrounding text.
    saved_vars.swap(vars_);
    std::vector<int> saved_assigned;
    saved_assigned.swap(assigned_);
    int saved_loops = loops_;
    int saved_open = open_line_;
    def_ = &def;
    loops_ = 0;
    open_line_ = line;
    stop how;
    bool ok = parse_list(def.body, how, false) && expect_stop(how, stop::end, construct);
    // After success stop_line_ is the line of the closing {{end}}.
    def.end_line = stop_line_;
    def_ = saved_def;
    vars_.swap(saved_vars);
    assigned_.swap(saved_assigned);
    loops_ = saved_loops;
    open_line_ = saved_open;
    return ok;
  }

  // Nothing is added to the surrounding list; the template is reached through out_.defines.
  bool parse_define(int line) {
    auto def = std::make_unique<template_def>();
    if (!parse_name(def->name, "{{define}}") || !expect(token_kind::right, "{{define}}"))
      return false;
    // Checked before the body is parsed. No define can occur inside that body, so the name is
    // still free at the emplace below.
    if (out_.defines.contains(def->name))
      return fail(line, "template \"" + def->name + "\" is defined twice");
    def->file = std::string(file_);
    if (!parse_body(*def, line, "{{define}}")) return false;
    // Copied first, because the same emplace call moves def away.
    std::string name = def->name;
    out_.defines.emplace(std::move(name), std::move(def));
    return true;
  }

  // A {{block}} is a call that brings its own fallback template. Its pipeline is required, while
  // {{template}} may go without one and then leaves has_pipe unset. Neither may declare variables,
  // hence the 0.
  bool parse_call(std::vector<node>& out, int line, bool block) {
    std::string_view construct = block ? "{{block}}" : "{{template}}";
    node n;
    n.kind = node_kind::call;
    n.line = line;
    call_site site;
    if (!parse_name(site.name, construct)) return false;
    if (peek().kind != token_kind::right) {
      n.has_pipe = true;
      if (!parse_pipeline(n.pipe, 0, false, construct)) return false;
    } else if (block) {
      return fail(line, "missing pipeline in {{block}}");
    }
    if (!expect(token_kind::right, construct)) return false;
    if (block) {
      auto def = std::make_unique<template_def>();
      def->name = site.name;
      def->file = std::string(file_);
      if (!parse_body(*def, line, construct)) return false;
      // Plain pointers to a template owned by out_.blocks. Moving the unique_ptr does not move the
      // template, so they hold as long as that entry does.
      n.fallback = site.fallback = def.get();
      out_.blocks.push_back(std::move(def));
    }
    site.file = std::string(file_);
    site.line = line;
    // An id is first_call_id_ plus the index in out_.calls, so it has to be taken before the
    // push_back. Calls in a block's body come first: starting from 10 with no calls yet, a block
    // with one call inside gives that call 10 and itself 11.
    n.call_id = first_call_id_ + static_cast<int>(out_.calls.size());
    // parse_body has restored def_, so the call is recorded for the template that contains it, not
    // for the block's own.
    def_->calls.push_back(n.call_id);
    out_.calls.push_back(std::move(site));
    out.push_back(std::move(n));
    return true;
  }

  // Searches from the back, so the innermost declaration of a name wins. The pointer goes stale
  // when vars_ grows; callers read the slot at once.
  const variable* find_variable(std::string_view name) const {
    for (auto it = vars_.rbegin(); it != vars_.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  // [$a[, $b] := | $a =] command | command ...
  bool parse_pipeline(pipeline& p, int max_vars, bool allow_assign, std::string_view where) {
    std::vector<std::string_view> names;
    bool declare = false;
    if (max_vars > 0 && peek().kind == token_kind::variable) {
      // Looks ahead without consuming, because $x may also begin a plain pipeline such as {{$x |
      // f}}. pos_ moves only once an operator is found; otherwise the names are dropped and the
      // variable is parsed as an operand.
      std::size_t ahead = 0;
      while (true) {
        names.push_back(peek(ahead).text);
        ++ahead;
        if (peek(ahead).kind != token_kind::comma || peek(ahead + 1).kind != token_kind::variable)
          break;
        ++ahead;
      }
      token_kind op = peek(ahead).kind;
      if (op == token_kind::declare || (op == token_kind::assign && allow_assign)) {
        int line = peek().line;
        if (static_cast<int>(names.size()) > max_vars)
          return fail(line, "too many variables declared in " + std::string(where));
        for (std::string_view n : names)
          if (n == "$") return fail(line, "can't declare or assign $");
        declare = op == token_kind::declare;
        pos_ += ahead + 1;
        // Callers that allow "=" pass max_vars 1, so names[0] is the only name here. The existing
        // slot is reused, and noted in assigned_ for body_reassigns.
        if (!declare) {
          const variable* v = find_variable(names[0]);
          if (!v) return fail(line, "undefined variable " + std::string(names[0]));
          p.vars.push_back(v->slot);
          assigned_.push_back(v->slot);
        }
      } else {
        names.clear();
      }
    }
    if (!parse_commands(p.body)) return false;
    // Declared only after the body is parsed, so in $x := $x the right side reads the outer $x.
    // Each declaration takes a new slot, even for a name already in use, and slots are not given
    // back when a scope ends.
    if (declare) {
      for (std::string_view n : names) {
        int slot = def_->slots++;
        vars_.push_back({n, slot});
        p.vars.push_back(slot);
      }
    }
    return true;
  }

  // pipeline_stages raises depth_ for each stage and leaves it raised; a pipeline of three stages
  // adds 3, taken back here.
  bool parse_commands(expr& out) {
    // Each stage nests the previous one as an argument, so stages count as depth.
    int saved_depth = depth_;
    bool ok = pipeline_stages(out);
    depth_ = saved_depth;
    return ok;
  }

  // Builds the pipeline from the inside out, with the previous result as the last argument of the
  // next function: .X | f 1 | g becomes g(f(1, .X)).
  bool pipeline_stages(expr& out) {
    bool first = true;
    while (true) {
      if (++depth_ > max_nesting_depth) return fail(peek().line, "pipeline nested too deeply");
      expr cmd;
      bool is_call = false;
      if (!parse_command(cmd, is_call)) return false;
      if (!first) {
        // Only a bare function name can take a piped value; a parenthesized call is an operand, so
        // .X | (f 1) is refused.
        if (!is_call)
          return fail(cmd.line, "can't pipe a value into something that is not a function");
        // The contextual escaper takes an escaping function into account only at the end.
        if (out.kind == expr_kind::call && out.builtin_def &&
            out.builtin_def->escaper != predefined_escaper::none)
          return fail(cmd.line,
                      "escaper \"" + out.name + "\" is only allowed at the end of a pipeline");
        cmd.args.push_back(std::move(out));
      }
      // Both need the piped argument in place: the arity counts it, and a call can fold only if it
      // is a literal too. A folded result can in turn let the next stage fold.
      if (!check_arity(cmd) || !fold_constant(cmd)) return false;
      out = std::move(cmd);
      first = false;
      if (peek().kind != token_kind::pipe) return true;
      ++pos_;
    }
  }

  // A command is a function with its arguments or a single operand. true, false and nil are lexed
  // as identifiers but are values, so they skip the function branch.
  bool parse_command(expr& out, bool& is_call) {
    const token& t = peek();
    if (!is_operand_start(t.kind)) return fail(t.line, "missing value before " + describe(t));
    if (t.kind == token_kind::identifier && t.text != "true" && t.text != "false" &&
        t.text != "nil") {
      if (!function_call(out, t)) return false;
      ++pos_;
      // f.Name is an error while f .Name passes the field as an argument; only the space tells
      // them apart.
      if (peek().kind == token_kind::field && !peek().space_before)
        return fail(t.line,
                    "can't read a field of function " + std::string(t.text) + "; use parentheses");
      while (is_operand_start(peek().kind)) {
        if (!peek().space_before)
          return fail(peek().line, "missing space before " + describe(peek()));
        expr arg;
        if (!parse_operand(arg)) return false;
        out.args.push_back(std::move(arg));
      }
      is_call = true;
      return true;
    }
    // nil cannot stand as a command, but parse_operand accepts it as an argument.
    if (t.kind == token_kind::identifier && t.text == "nil")
      return fail(t.line, "nil is not a command");
    if (!parse_operand(out)) return false;
    if (is_operand_start(peek().kind))
      return fail(peek().line,
                  "unexpected " + describe(peek()) + ": only a function takes arguments");
    return true;
  }

  // Builtins are looked up first, so a function of the same name in the table is not reached. The
  // name token is left for the caller to consume.
  bool function_call(expr& out, const token& t) {
    out.kind = expr_kind::call;
    out.line = t.line;
    out.name = std::string(t.text);
    out.builtin_def = find_builtin(t.text);
    if (!out.builtin_def) out.table_fn = functions_.find(t.text);
    if (!out.builtin_def && !out.table_fn)
      return fail(t.line, "function \"" + out.name + "\" not defined");
    return true;
  }

  // A constant function's call with literal arguments becomes the literal of its value.
  bool fold_constant(expr& e) {
    if (e.kind != expr_kind::call || !e.table_fn || !functions_.is_constant(e.name)) return true;
    std::vector<value> args;
    args.reserve(e.args.size());
    for (const expr& a : e.args) {
      // A single argument that is no literal keeps the call as it is. Calls in parentheses were
      // folded before this point, so f (g 1) can fold as a whole if both are constant.
      if (a.kind != expr_kind::literal) return true;
      args.push_back(a.literal);
    }
    // A non-empty error marks a failed call, which here fails the parse.
    std::string error;
    value folded = (*e.table_fn)(args, error);
    if (!error.empty()) return fail(e.line, "error calling " + e.name + ": " + error);
    // Saved first, since the reset clears the whole expression, including its name and arguments.
    const int line = e.line;
    e = expr{};
    e.kind = expr_kind::literal;
    e.line = line;
    e.literal = std::move(folded);
    return true;
  }

  // Covers builtins only; functions from the table pass unchecked. A negative max_args means no
  // upper limit.
  bool check_arity(const expr& e) {
    if (e.kind != expr_kind::call || !e.builtin_def) return true;
    int n = static_cast<int>(e.args.size());
    const builtin& b = *e.builtin_def;
    if (n >= b.min_args && (b.max_args < 0 || n <= b.max_args)) return true;
    std::string want = b.max_args == b.min_args ? std::to_string(b.min_args)
                                                : "at least " + std::to_string(b.min_args);
    return fail(e.line, "wrong number of arguments for " + e.name + ": want " + want + ", got " +
                            std::to_string(n));
  }

  // Reads one value and the fields attached to it. Expects a fresh out, as some branches set only
  // part of it.
  bool parse_operand(expr& out) {
    const token& t = peek();
    ++pos_;
    out.line = t.line;
    switch (t.kind) {
      case token_kind::dot:
        out.kind = expr_kind::dot;
        break;
      case token_kind::field:
        out.kind = expr_kind::field;
        out.fields.emplace_back(std::string(t.text));
        break;
      case token_kind::variable:
        if (t.text == "$") {
          out.kind = expr_kind::root;
        } else {
          const variable* v = find_variable(t.text);
          if (!v) return fail(t.line, "undefined variable " + std::string(t.text));
          out.kind = expr_kind::variable;
          out.slot = v->slot;
        }
        break;
      case token_kind::string: {
        std::string s;
        if (!unquote(t.text, s))
          return fail(t.line, "malformed quoted text " + std::string(t.text));
        out.kind = expr_kind::literal;
        out.literal = std::move(s);
        break;
      }
      case token_kind::number:
        out.kind = expr_kind::literal;
        if (!parse_number(t.text, out.literal))
          return fail(t.line, "bad number syntax: " + std::string(t.text));
        break;
      case token_kind::character:
        out.kind = expr_kind::literal;
        if (!parse_character(t.text, out.literal))
          return fail(t.line, "malformed character constant: " + std::string(t.text));
        break;
      // A function used as an operand takes no arguments of its own: f g 1 passes f two, the
      // result of g and 1. If g needs some, it has to be in parentheses.
      case token_kind::identifier:
        if (t.text == "true" || t.text == "false") {
          out.kind = expr_kind::literal;
          out.literal = t.text == "true";
        } else if (t.text == "nil") {
          out.kind = expr_kind::literal;
        } else if (!function_call(out, t) || !check_arity(out)) {
          return false;
        }
        break;
      case token_kind::lparen: {
        if (++depth_ > max_nesting_depth) return fail(t.line, "expression nested too deeply");
        bool ok = parse_commands(out) && expect(token_kind::rparen, "parenthesized pipeline");
        --depth_;
        if (!ok) return false;
        break;
      }
      default:
        return fail(t.line, "unexpected " + describe(t));
    }
    // Fields chain only onto what may hold them: a field, a variable or parentheses.
    const bool chains = t.kind == token_kind::field || t.kind == token_kind::variable ||
                        t.kind == token_kind::lparen;
    // The missing space makes a field part of this operand: f .A.B has one argument, f .A .B has
    // two.
    while (peek().kind == token_kind::field && !peek().space_before) {
      if (!chains) return fail(t.line, "unexpected " + describe(peek()) + " after " + describe(t));
      // The first field after another kind of value wraps that value as the base, and later ones
      // join the same list: $x.A.B is one field expression with base $x and fields A and B. A
      // leading .A is already a field expression, so .A.B has no base.
      if (out.kind != expr_kind::field) {
        expr chain;
        chain.kind = expr_kind::field;
        chain.line = out.line;
        chain.base = std::make_unique<expr>(std::move(out));
        out = std::move(chain);
      }
      out.fields.emplace_back(std::string(peek().text));
      ++pos_;
    }
    return true;
  }

  std::string_view file_;
  const function_table& functions_;
  int first_call_id_;
  parsed_file& out_;
  std::vector<token> toks_;
  std::size_t pos_ = 0;
  // The variables in scope, innermost last. Constructs note its size and cut it back to that when
  // their scope ends.
  std::vector<variable> vars_;
  std::vector<int> assigned_;  // the slot of every "=" so far in the template being parsed
  // The template whose slots and calls are being counted; parse_body switches it for nested
  // templates.
  template_def* def_ = nullptr;
  int depth_ = 0;
  // The ranges of the current template whose body is being parsed.
  int loops_ = 0;
  int stop_line_ = 0;
  int open_line_ = 0;
  std::string error_;
};

}  // namespace

// On failure error holds "file:line: message" and out may be partly filled; on success error is
// not touched.
bool parse_file(std::string_view file, std::string_view text, const function_table& functions,
                int first_call_id, parsed_file& out, std::string& error) {
  return parser(file, functions, first_call_id, out).run(text, error);
}

}  // namespace platform::tmpl::detail
