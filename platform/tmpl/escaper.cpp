/*
 * Walks a parsed template's node tree in page order, carrying an html_context that text advances
 * and that output actions consult to get their escape mode. The result is stored in the nodes
 * themselves, so the choice is made before the template runs. Alternative paths are walked from
 * copies of the context and must join into one; a range body is walked again until its starting
 * context settles. The first error stops the walk: its message waits in error_ while false passes
 * up to run.
 */
#include "platform/tmpl/escaper.hpp"

#include "platform/tmpl/html_context.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace platform::tmpl::detail {

namespace {

// The contexts that break and continue leave in the loop being walked.
struct loop_exits {
  std::vector<html_context> contexts;
};

class escaper {
 public:
  explicit escaper(const template_def& t) : t_(t) {}

  bool run(std::vector<node>& body, std::string& error) {
    html_context c;
    bool ok = walk(body, c);
    if (ok && !(c.state == html_state::text)) {
      fail(t_.end_line, "template \"" + t_.name + "\" ends in " + std::string(describe(c)) +
                            "; it must end in HTML text");
      ok = false;
    }
    if (!ok) error = std::move(error_);
    return ok;
  }

 private:
  // Returns false in every case, so that callers can record the message and stop in one statement.
  bool fail(int line, std::string message) {
    error_ = t_.file + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  bool walk(std::vector<node>& list, html_context& c) {
    for (node& n : list)
      if (!walk_node(n, c)) return false;
    return true;
  }

  // out may be the same object as a or b, as in walk_range: the join is finished in j, and any
  // message built, before out is written.
  bool joined(int line, std::string_view what, const html_context& a, const html_context& b,
              html_context& out) {
    std::optional<html_context> j = join(a, b);
    if (!j)
      return fail(line, std::string(what) + " leaves the page in different contexts: " +
                            std::string(describe(a)) + " and " + std::string(describe(b)));
    out = *j;
    return true;
  }

  bool walk_node(node& n, html_context& c) {
    switch (n.kind) {
      case node_kind::text: {
        std::string message;
        if (!advance(c, n.text, message)) return fail(n.line, message);
        keep_end_tag_whole(n, c);
        return true;
      }
      case node_kind::output:
        if (!choose_escape(n, c)) return false;
        c = after_value(c);
        return true;
      case node_kind::set:
        return true;
      case node_kind::if_node:
      case node_kind::with_node: {
        // A missing else is an empty list that leaves else_c as it was, so the then branch alone
        // must end in a context that joins with the one before the {{if}}.
        html_context then_c = c;
        html_context else_c = c;
        if (!walk(n.body, then_c) || !walk(n.else_body, else_c)) return false;
        return joined(n.line, n.kind == node_kind::if_node ? "{{if}}" : "{{with}}", then_c, else_c,
                      c);
      }
      case node_kind::range_node:
        return walk_range(n, c);
      case node_kind::call:
        // The called template is checked on its own, from HTML text to HTML text, so c passes the
        // call unchanged.
        if (c.state != html_state::text && c.state != html_state::rcdata)
          return fail(n.line, "a {{template}} or {{block}} call in " + std::string(describe(c)) +
                                  " is not allowed; call it in HTML text");
        return true;
      case node_kind::break_node:
      case node_kind::continue_node:
        // The walk goes on after a break or continue with the same c, so a branch ending in one
        // must still join with its sibling.
        loops_.back().contexts.push_back(c);
        return true;
    }
    return true;
  }

  // In <textarea> or <title> text, a "<" that the text leaves open (an end tag begun) could be
  // completed by the next value into the element's end tag; written as "&lt;" it can't.
  static void keep_end_tag_whole(node& n, html_context& c) {
    // A match left from earlier text was already cleared here, so the open "<" is the last one in
    // n.text: "a</ti" becomes "a&lt;/ti". When a range walks its body again, the rewritten text
    // has no open "<" left to replace.
    if (c.state != html_state::rcdata || c.match == 0) return;
    n.text.replace(n.text.rfind('<'), 1, "&lt;");
    c.match = 0;
  }

  // The loop body starts in the context that the loop's entry, the end of its body and
  // every break and continue agree on.
  bool walk_range(node& n, html_context& c) {
    // If entry context A and body end B join into C, the next round walks from C, overwriting the
    // escape modes chosen from A. Once a round gives back its own start, those modes hold for
    // every iteration.
    html_context start = c;
    for (int round = 0; round < 3; ++round) {
      loops_.push_back({});
      html_context end = start;
      bool ok = walk(n.body, end);
      loop_exits exits = std::move(loops_.back());
      loops_.pop_back();
      if (!ok) return false;
      html_context next;
      if (!joined(n.line, "{{range}}", start, end, next)) return false;
      for (const html_context& e : exits.contexts)
        if (!joined(n.line, "{{range}}", next, e, next)) return false;
      if (next == start) {
        // The else body runs instead of the loop, so it starts from the entry context c, not from
        // the settled start.
        html_context else_c = c;
        if (!walk(n.else_body, else_c)) return false;
        return joined(n.line, "{{range}}", start, else_c, c);
      }
      start = next;
    }
    return fail(n.line, "{{range}} body leaves the page in a context that does not settle");
  }

  bool choose_escape(node& n, const html_context& c) {
    switch (c.state) {
      case html_state::text:
      case html_state::rcdata:
        n.escape = escape_mode::html;
        return true;
      case html_state::value_quoted:
        break;
      case html_state::raw:
        if (c.el == element::script && c.json_data) {
          n.escape = escape_mode::json_data;
          return true;
        }
        return fail(
            n.line,
            c.el == element::script
                ? "an action inside <script> is not allowed: the value would run as script"
                : "an action inside <style> is not allowed: the value would be read as CSS");
      case html_state::comment:
        return fail(n.line, "an action inside an HTML comment is not allowed");
      case html_state::before_value:
      case html_state::value_unquoted:
        return fail(
            n.line,
            "an action in an unquoted attribute value is not allowed; put the value in quotes");
      default:
        return fail(n.line, "an action in " + std::string(describe(c)) +
                                " is not allowed: the value could add markup");
    }
    // Only quoted attribute values get here.
    switch (c.attr) {
      case attr_kind::event:
        return fail(n.line,
                    "an action in an event handler attribute (on...) is not allowed: the value "
                    "would run as script");
      case attr_kind::style:
        return fail(
            n.line,
            "an action in a style attribute is not allowed: the value would be read as CSS");
      case attr_kind::srcdoc:
        return fail(
            n.line,
            "an action in a srcdoc attribute is not allowed: the value would be read as HTML");
      case attr_kind::srcset:
        n.escape = escape_mode::srcset;
        return true;
      case attr_kind::normal:
      case attr_kind::url:
      case attr_kind::refresh:
        break;
    }
    // The part of the URL reached so far decides, not the attribute kind: a refresh value gets
    // html while c.url is none, and url_start once it is start.
    switch (c.url) {
      case url_part::none:
        n.escape = escape_mode::html;
        break;
      case url_part::start:
        n.escape = escape_mode::url_start;
        break;
      case url_part::scheme:
        n.escape = escape_mode::url_scheme;
        break;
      case url_part::path:
        n.escape = escape_mode::url_path;
        break;
      case url_part::query:
        n.escape = escape_mode::url_query;
        break;
    }
    return true;
  }

  const template_def& t_;
  // One entry for each range being walked, innermost last; break and continue need at least one.
  std::vector<loop_exits> loops_;
  std::string error_;
};

}  // namespace

// Changes t in place, so after a failure the nodes before the failing one may already be altered;
// error is written only on failure.
bool escape_template(template_def& t, std::string& error) { return escaper(t).run(t.body, error); }

}  // namespace platform::tmpl::detail
