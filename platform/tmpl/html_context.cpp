/*
 * Follows literal template text through HTML one character at a time and records the position in
 * an html_context. advance feeds step, which moves the state and calls helpers that collect a
 * name, classify it when it ends and set el, attr and url from it; close_tag then picks the kind
 * of content from el. after_value adjusts the context past an interpolated value, and join merges
 * what two branches leave. No state is kept outside the context, and since join compares contexts
 * field by field, the helpers reset fields that no longer matter.
 */
#include "platform/tmpl/html_context.hpp"

#include "platform/text/ascii.hpp"

#include <array>

namespace platform::tmpl::detail {

namespace {

constexpr std::uint8_t name_size = sizeof(html_context::name);

// The <script> types that hold data rather than script: JSON-LD and JSON. Bit i of
// html_context::json_types_left stands for json_types[i].
constexpr std::array<std::string_view, 2> json_types{"application/ld+json", "application/json"};
// One bit per type: two types give (1 << 2) - 1 = 3.
constexpr std::uint8_t all_json_types = (1u << json_types.size()) - 1;

// One more character of a quoted <script> type value: which JSON types it still matches.
void match_type_char(html_context& c, char ch) {
  // type_match is one more than the characters already read, so the first character arrives with 1
  // and is compared at index 0. The caller must not pass 0 or json_type_mismatch.
  const std::size_t at = c.type_match - 1u;
  for (std::size_t i = 0; i < json_types.size(); ++i) {
    // The length test comes first, so a value longer than a type drops that type without reading
    // past its end.
    if (at >= json_types[i].size() || text::to_lower(ch) != json_types[i][at])
      c.json_types_left &= static_cast<std::uint8_t>(~(1u << i));
  }
  // The longest type has 19 characters, so the count stays at 20 or below and cannot run into
  // json_type_mismatch.
  c.type_match =
      c.json_types_left != 0 ? static_cast<std::uint8_t>(c.type_match + 1) : json_type_mismatch;
}

// Whether the whole type value read is one of the JSON types.
bool type_is_json(const html_context& c) {
  if (c.type_match == json_type_mismatch) return false;
  // A remaining bit means only a matching prefix, so the length must agree too: "application/js"
  // leaves the second bit set, but its type_match is 15 where the whole type needs 17.
  for (std::size_t i = 0; i < json_types.size(); ++i)
    if ((c.json_types_left >> i & 1u) && json_types[i].size() + 1 == c.type_match) return true;
  return false;
}

// Out of a type value, or in another attribute: no type is being matched.
void stop_type_match(html_context& c) {
  c.type_match = 0;
  c.json_types_left = 0;
}

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Zeroes the whole array, not just the length: operator== compares every character, and leftovers
// would make equal positions look different to join.
void clear_name(html_context& c) {
  c.name_len = 0;
  for (char& ch : c.name) ch = 0;
}

// Characters past the sixteenth are dropped and name_len becomes 17, where it stays until
// clear_name; that value marks the name as cut off.
void push_name(html_context& c, char ch) {
  if (c.name_len < name_size)
    c.name[c.name_len++] = text::to_lower(ch);
  else
    c.name_len = name_size + 1;
}

// For a cut-off name this is just the first 16 characters, so a match on it proves a prefix and
// callers check name_len when they need the whole name.
std::string_view name_of(const html_context& c) {
  return std::string_view(c.name, c.name_len > name_size ? name_size : c.name_len);
}

std::string_view element_name(element e) {
  switch (e) {
    case element::script:
      return "script";
    case element::style:
      return "style";
    case element::textarea:
      return "textarea";
    case element::title:
      return "title";
    case element::meta:
      return "meta";
    case element::other:
      break;
  }
  return {};
}

element classify_element(const html_context& c) {
  if (c.name_len > name_size) return element::other;
  std::string_view n = name_of(c);
  for (element e : {element::script, element::style, element::textarea, element::title, element::meta})
    if (n == element_name(e)) return e;
  return element::other;
}

attr_kind classify_attr(const html_context& c) {
  std::string_view n = name_of(c);
  // Tested before the length, because the prefix is enough: a long handler name such as
  // "onsecuritypolicyviolation" is cut off and still counts as an event.
  if (n.starts_with("on")) return attr_kind::event;
  if (c.name_len > name_size) return attr_kind::normal;
  if (n == "style") return attr_kind::style;
  if (n == "srcdoc") return attr_kind::srcdoc;
  if (n == "srcset") return attr_kind::srcset;
  // Plain text needs meta_named without meta_http_equiv, so flags of 1 give normal while 0, 2 and
  // 3 give refresh. With 0 an http-equiv may still follow, hence the stricter kind.
  if (c.el == element::meta && n == "content")
    return (c.meta & (meta_named | meta_http_equiv)) == meta_named ? attr_kind::normal
                                                                   : attr_kind::refresh;
  static constexpr std::array<std::string_view, 19> url_attrs{
      "action", "archive",    "background", "cite", "classid",  "codebase", "data",
      "dynsrc", "formaction", "href",       "icon", "longdesc", "lowsrc",   "manifest",
      "ping",   "poster",     "profile",    "src",  "usemap"};
  for (std::string_view u : url_attrs)
    if (n == u) return attr_kind::url;
  return attr_kind::normal;
}

// '>' closing a start tag: the element's content begins.
void close_tag(html_context& c) {
  // Clears what belonged to the start tag, so that content looks the same whatever attributes came
  // before it. json_data and el stay, as the content of a <script> still depends on them.
  clear_name(c);
  stop_type_match(c);
  c.type_seen = false;
  c.meta = 0;
  c.attr = attr_kind::normal;
  c.url = url_part::none;
  c.names_may_continue = false;
  c.match = 0;
  // A "/" before the ">" changes nothing here: "<script/>" still opens raw content, as in
  // browsers.
  switch (c.el) {
    case element::script:
    case element::style:
      c.state = html_state::raw;
      break;
    case element::textarea:
    case element::title:
      c.state = html_state::rcdata;
      break;
    case element::meta:
      c.el = element::other;  // a void element: its tag is all there is
      c.state = html_state::text;
      break;
    case element::other:
      c.state = html_state::text;
      break;
  }
}

// The end of an attribute's name. A <script> may have one type attribute: browsers follow the
// first and the escaper, which reads the value, must see the same one.
bool end_attr_name(html_context& c, std::string& error) {
  if (c.el != element::script || name_of(c) != "type" || c.name_len > name_size) return true;
  if (c.type_seen) {
    error = "a <script> with more than one type attribute is not allowed";
    return false;
  }
  c.type_seen = true;
  return true;
}

// The first character joins the name whatever it is; the caller has already dealt with spaces, "/"
// and ">".
void start_attr_name(html_context& c, char ch) {
  clear_name(c);
  c.state = html_state::attr_name;
  push_name(c, ch);
}

// Runs at the "=" after a name, which is still in c.name and must be classified before clear_name.
// Flags from earlier attributes decide how a <meta> content is treated, so the order of attributes
// in the tag matters.
bool start_value(html_context& c, std::string& error) {
  if (c.el == element::meta && c.name_len <= name_size) {
    const std::string_view n = name_of(c);
    if (n == "name" || n == "property" || n == "itemprop") c.meta |= meta_named;
    if (n == "http-equiv") {
      // That content was classified as normal, with no tracking of a URL in it, and an http-equiv
      // coming later could turn it into a refresh.
      if (c.meta & meta_text_content) {
        error = "a <meta> whose content was text cannot take an http-equiv after it";
        return false;
      }
      c.meta |= meta_http_equiv;
    }
  }
  c.attr = classify_attr(c);
  if (c.el == element::meta && c.attr == attr_kind::normal && name_of(c) == "content")
    c.meta |= meta_text_content;
  const bool type = c.el == element::script && c.name_len <= name_size && name_of(c) == "type";
  // True becomes 1, meaning no characters read yet; all types are still possible then. For other
  // attributes both fields become 0.
  c.type_match = type;
  c.json_types_left = type ? all_json_types : 0;
  clear_name(c);
  c.state = html_state::before_value;
  return true;
}

// Content of <script>, <style>, <title>, <textarea>: only the matching end tag ends it.
void raw_char(html_context& c, char ch) {
  // match is 0 outside a candidate, 1 after "<", and 2 plus the matched letters after "</". For
  // "</script" it reaches 8, so i is 6, the length of the name, and the next character decides.
  std::string_view end = element_name(c.el);
  if (c.match == 0) {
    if (ch == '<') c.match = 1;
    return;
  }
  if (c.match == 1) {
    // In "<<" the second "<" may itself open the end tag, so match stays 1.
    c.match = ch == '/' ? 2 : (ch == '<' ? 1 : 0);
    return;
  }
  std::size_t i = c.match - 2u;
  if (i < end.size() && text::to_lower(ch) == end[i]) {
    ++c.match;
    return;
  }
  // The name must be followed by a delimiter: "</scripts>" does not end a <script>. After a space
  // or "/" the rest of the tag is skipped in end_tag.
  if (i == end.size() && (is_html_space(ch) || ch == '/' || ch == '>')) {
    c.match = 0;
    c.el = element::other;
    c.json_data = false;
    c.state = ch == '>' ? html_state::text : html_state::end_tag;
    return;
  }
  // A "<" that breaks off one candidate begins the next, so "</scr</script>" still ends the
  // element.
  c.match = ch == '<' ? 1 : 0;
}

// Takes one character and returns false, with error set, where the text must be rejected. The
// context may then be partly updated.
bool step(html_context& c, char ch, std::string& error) {
  switch (c.state) {
    case html_state::text:
      if (ch == '<') c.state = html_state::lt;
      return true;
    case html_state::rcdata:
    case html_state::raw:
      raw_char(c, ch);
      return true;
    case html_state::lt:
      // A new start tag: whatever an earlier tag left in el, json_data and meta must not leak into
      // it.
      if (is_letter(ch)) {
        c.state = html_state::tag_name;
        c.el = element::other;
        c.json_data = false;
        c.meta = 0;
        clear_name(c);
        push_name(c, ch);
      } else if (ch == '/') {
        c.state = html_state::lt_slash;
      } else if (ch == '!') {
        c.state = html_state::lt_bang;
      } else if (ch == '?') {
        c.state = html_state::markup;
      } else if (ch != '<') {
        // A "<" before anything else is plain text, while "<<" stays in lt because the second one
        // may open a tag.
        c.state = html_state::text;
      }
      return true;
    case html_state::lt_slash:
      // The name of an end tag is not collected, since outside raw and rcdata content it has no
      // bearing on the context.
      c.state = is_letter(ch) ? html_state::end_tag
                : ch == '>'   ? html_state::text
                              : html_state::markup;
      return true;
    case html_state::lt_bang:
      c.state = ch == '-'   ? html_state::lt_bang_dash
                : ch == '>' ? html_state::text
                            : html_state::markup;
      return true;
    case html_state::lt_bang_dash:
      c.state = ch == '-' ? html_state::comment : ch == '>' ? html_state::text : html_state::markup;
      c.match = 0;
      return true;
    case html_state::comment:
      if (ch == '-') {
        // Counts dashes in a row and stops at 2, so "--->" closes the comment as "-->" does; any
        // other character starts the count again.
        if (c.match < 2) ++c.match;
      } else {
        if (ch == '>' && c.match == 2) c.state = html_state::text;
        c.match = 0;
      }
      return true;
    case html_state::markup:
    case html_state::end_tag:
      if (ch == '>') c.state = html_state::text;
      return true;
    case html_state::tag_name:
      if (ch == '=') {
        error = "\"=\" in a tag name; a space must come before an attribute";
        return false;
      }
      if (is_html_space(ch) || ch == '/' || ch == '>') {
        // The element must be known before close_tag, which chooses the content state from it, and
        // classified before the name is cleared.
        c.el = classify_element(c);
        clear_name(c);
        if (ch == '>')
          close_tag(c);
        else
          c.state = html_state::in_tag;
      } else {
        push_name(c, ch);
      }
      return true;
    case html_state::in_tag:
      if (ch == '>')
        close_tag(c);
      else if (!is_html_space(ch) && ch != '/')
        start_attr_name(c, ch);
      return true;
    case html_state::attr_name:
      // Checked at every character that can end the name, so a type attribute without a value
      // counts as well.
      if ((is_html_space(ch) || ch == '/' || ch == '>' || ch == '=') && !end_attr_name(c, error))
        return false;
      if (is_html_space(ch)) {
        // The name is kept, because in "href =" the value still belongs to it.
        c.state = html_state::after_attr_name;
      } else if (ch == '/') {
        clear_name(c);
        c.state = html_state::in_tag;
      } else if (ch == '>') {
        close_tag(c);
      } else if (ch == '=') {
        return start_value(c, error);
      } else if (ch == ':') {
        clear_name(c);  // xlink:href is href
      } else {
        push_name(c, ch);
      }
      return true;
    case html_state::after_attr_name:
      if (ch == '=')
        return start_value(c, error);
      else if (ch == '>')
        close_tag(c);
      else if (ch == '/') {
        clear_name(c);
        c.state = html_state::in_tag;
      } else if (!is_html_space(ch))
        start_attr_name(c, ch);
      return true;
    case html_state::before_value:
      if (ch == '`' || ch == '=' || ch == '<') {
        error =
            std::string("\"") + ch + "\" in an unquoted attribute value; put the value in quotes";
        return false;
      }
      if (ch == '"' || ch == '\'') {
        c.state = html_state::value_quoted;
        c.quote = ch;
        // URL progress is followed only in quoted values of these two kinds; a srcset value keeps
        // url_part::none.
        c.url = c.attr == attr_kind::url || c.attr == attr_kind::refresh ? url_part::start : url_part::none;
      } else if (ch == '>') {
        // "href=>" is an attribute with an empty value, and the tag ends here.
        close_tag(c);
      } else if (!is_html_space(ch)) {
        c.state = html_state::value_unquoted;
        stop_type_match(c);  // only a quoted type counts
      }
      return true;
    case html_state::value_unquoted:
      if (ch == '"' || ch == '\'' || ch == '`' || ch == '=' || ch == '<') {
        // Browsers differ on these; a quoted value leaves no doubt.
        error =
            std::string("\"") + ch + "\" in an unquoted attribute value; put the value in quotes";
        return false;
      }
      // A "/" does not end an unquoted value, so it stays part of it.
      if (is_html_space(ch)) {
        c.state = html_state::in_tag;
        c.attr = attr_kind::normal;
      } else if (ch == '>') {
        close_tag(c);
      }
      return true;
    case html_state::value_quoted:
      if (ch == c.quote) {
        // Decided before stop_type_match erases the progress, and only for a type value, so that
        // later attributes leave json_data alone.
        if (c.type_match != 0) c.json_data = type_is_json(c);
        stop_type_match(c);
        c.state = html_state::in_tag;
        c.attr = attr_kind::normal;
        c.url = url_part::none;
        c.quote = 0;
      } else if (c.type_match != 0 && c.type_match != json_type_mismatch) {
        match_type_char(c, ch);
      } else if (c.attr == attr_kind::refresh && (c.url == url_part::start || c.url == url_part::scheme) &&
                 (ch == ';' || ch == ',' || ch == '=')) {
        c.url = url_part::start;  // "5;" or "url=": the URL may start here
      } else if (c.url != url_part::none) {
        // Moves forward through the URL: in " /a?b" the space keeps start, "/" gives path and "?"
        // gives query, which nothing later in the value changes.
        if (ch == '?' || ch == '#')
          c.url = url_part::query;
        else if (c.url == url_part::start || c.url == url_part::scheme)
          c.url = (ch == '/' || ch == ':')                          ? url_part::path
                  : (is_html_space(ch) && c.url == url_part::start) ? url_part::start
                                                                    : url_part::scheme;
      }
      return true;
    case html_state::tag_joined:
      if (is_html_space(ch) || ch == '/') {
        c.state = html_state::in_tag;
        c.names_may_continue = false;
      } else if (ch == '>') {
        // A "=" would give a value to a name that just one branch may have left open, and a letter
        // would lengthen a name that one branch ended inside. A letter is accepted when neither
        // branch can be inside a name.
        close_tag(c);
      } else if (ch == '=' || c.names_may_continue) {
        error =
            "after branches that end in different attribute states, the text must go on "
            "with a space, \"/\" or \">\"";
        return false;
      } else {
        start_attr_name(c, ch);
      }
      return true;
  }
  return true;
}

// The states inside a tag but outside an attribute value; join can merge these, as a space, "/" or
// ">" means the same in all of them.
bool tag_level(html_state s) {
  return s == html_state::in_tag || s == html_state::attr_name ||
         s == html_state::after_attr_name || s == html_state::tag_joined;
}

// Within one URL attribute value, the escaping that is safe for both branches: query
// escaping leaves no URL syntax at all, and the scheme check covers path text too.
url_part join_url(url_part a, url_part b) {
  // Everything but a query or two paths falls to scheme, for example start with path.
  if (a == url_part::query || b == url_part::query) return url_part::query;
  if (a == url_part::path && b == url_part::path) return url_part::path;
  return url_part::scheme;
}

}  // namespace

// The text may be cut anywhere, even inside a tag name, as the context carries over to the next
// call. On failure c stays at the offending character.
bool advance(html_context& c, std::string_view text, std::string& error) {
  for (char ch : text)
    if (!step(c, ch, error)) return false;
  return true;
}

html_context after_value(html_context c) {
  // The value may have supplied the beginning of a scheme, so the text after it no longer stands
  // at the start of the URL; path and query hold as they are.
  if (c.url == url_part::start) c.url = url_part::scheme;
  return c;
}

std::optional<html_context> join(const html_context& a, const html_context& b) {
  if (a == b) return a;
  if (a.state == html_state::value_quoted && a.url != url_part::none) {
    // Copies b with a's url to find out whether url is the sole difference; if anything else
    // differs, the branches are not in the same value.
    html_context same_url = b;
    same_url.url = a.url;
    if (same_url == a) {
      same_url.url = join_url(a.url, b.url);
      return same_url;
    }
  }
  // The element must agree, since it decides what content follows the ">".
  if (tag_level(a.state) && tag_level(b.state) && a.el == b.el) {
    html_context j;
    j.state = html_state::tag_joined;
    j.el = a.el;
    j.meta = a.meta | b.meta;  // what either branch said of a <meta> still holds
    // A type in either branch is enough: another one after the join would be a second type on that
    // path.
    j.type_seen = a.type_seen || b.type_seen;
    // The flags of a and b are carried over too, so that a join of already joined branches does
    // not forget an open name.
    j.names_may_continue = a.state == html_state::attr_name || b.state == html_state::attr_name ||
                           a.names_may_continue || b.names_may_continue;
    return j;
  }
  return std::nullopt;
}

std::string_view describe(const html_context& c) {
  switch (c.state) {
    case html_state::text:
      return "HTML text";
    // close_tag leads only <title> and <textarea> here and only <script> and <style> to raw, so
    // one test tells each pair apart.
    case html_state::rcdata:
      return c.el == element::title ? "<title> text" : "<textarea> text";
    case html_state::raw:
      return c.el == element::script ? (c.json_data ? "<script> JSON data" : "<script> content")
                                     : "<style> content";
    case html_state::lt:
    case html_state::lt_slash:
    case html_state::tag_name:
    case html_state::end_tag:
      return "a tag name";
    case html_state::lt_bang:
    case html_state::lt_bang_dash:
    case html_state::markup:
      return "a <!...> or <?...> declaration";
    case html_state::comment:
      return "an HTML comment";
    case html_state::in_tag:
    case html_state::attr_name:
    case html_state::after_attr_name:
    case html_state::tag_joined:
      return "a tag, where attribute names go";
    case html_state::before_value:
    case html_state::value_unquoted:
      return "an unquoted attribute value";
    case html_state::value_quoted:
      return c.url != url_part::none ? "a quoted URL attribute value" : "a quoted attribute value";
  }
  return "HTML";
}

}  // namespace platform::tmpl::detail
