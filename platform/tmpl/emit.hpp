// Writing an output action's value, escaped for where the action sits. The executor writes
// to its page; the parser writes a constant's value once, as text of the template.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/percent_encoding.hpp"
#include "platform/tmpl/ast.hpp"
#include "platform/tmpl/escape.hpp"
#include "platform/tmpl/format.hpp"
#include "platform/tmpl/json_data.hpp"

namespace platform::tmpl::detail {

// Out: a std::string or an output_buffer.
template <class Out>
void emit_text(Out& out, std::string_view s, const node& n) {
  switch (n.escape) {
    case escape_mode::html:
      if (n.final_escaper == predefined_escaper::html)
        out += s;
      else
        append_html_escaped(out, s);
      return;
    case escape_mode::url_start:
    case escape_mode::url_scheme:
      if (!url_scheme_allowed(s, n.escape == escape_mode::url_start)) {
        out += unsafe_url;
        return;
      }
      append_url_attr(out, s);
      return;
    case escape_mode::url_path:
      append_url_attr(out, s);
      return;
    case escape_mode::srcset:
      append_srcset(out, s);
      return;
    case escape_mode::url_query:
      if (n.final_escaper == predefined_escaper::urlquery) {
        append_html_escaped(out, s);
      } else {
        std::string encoded;
        text::append_percent_encoded(encoded, s, false);
        out += encoded;
      }
      return;
    case escape_mode::json_data: {
      std::string json;
      append_json_data(json, value(s));
      out += json;
      return;
    }
  }
}

template <class Out>
void emit_value(Out& out, const value& v, const node& n) {
  const std::string* s = v.if_string();
  if (s && n.escape == escape_mode::html && n.final_escaper != predefined_escaper::html) {
    append_html_escaped(out, *s);  // the usual output: text in HTML
    return;
  }
  if (n.escape == escape_mode::json_data) {
    std::string json;
    append_json_data(json, v);
    out += json;
  } else if (s) {
    emit_text(out, *s, n);
  } else if (const std::int64_t* i = v.if_int()) {
    append_int(out, *i);  // digits and "-" are safe everywhere
  } else if (!v.is_null()) {
    std::string printed;
    append_value(printed, v);
    emit_text(out, printed, n);
  }
}

}  // namespace platform::tmpl::detail
