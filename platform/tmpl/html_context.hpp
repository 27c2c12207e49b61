// Where in an HTML document the text written so far has left us: the state the escaper
// needs to pick the escaping of the next interpolated value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::tmpl::detail {

enum class html_state : std::uint8_t {
  text,
  rcdata,  // <title>, <textarea>: text up to the end tag, no markup
  raw,     // <script>, <style>: not HTML at all
  lt,      // after "<"
  lt_slash,
  lt_bang,
  lt_bang_dash,
  comment,
  markup,  // <!doctype ...>, <?...>, bogus comments
  tag_name,
  end_tag,
  in_tag,  // between attributes
  attr_name,
  after_attr_name,
  before_value,
  value_unquoted,
  value_quoted,
  tag_joined,  // in a tag, after branches that left it in different attribute states
};

// meta only while its start tag is read: the URL of a refresh is in its content attribute.
enum class element : std::uint8_t { other, script, style, textarea, title, meta };
// refresh: a <meta> content, "5; url=..." (which meta is a refresh may be said only after it;
// see meta_named),
// whose URL starts after the delay. data-* attributes are not URLs, whatever they hold: a page
// script that uses one as a URL must check it itself.
// srcset: a list of URLs, each of which passes the scheme filter.
enum class attr_kind : std::uint8_t { normal, url, srcset, event, style, srcdoc, refresh };
// Within a URL attribute value: nothing yet, something that may still be a scheme, the
// path (after a literal ":" or "/"), or the query or fragment.
enum class url_part : std::uint8_t { none, start, scheme, path, query };

inline constexpr std::uint8_t json_type_mismatch = 0xff;

// A <meta> that names what it holds (name, property, itemprop) before its content holds text,
// unless an http-equiv came first; an http-equiv after such a content is an error.
inline constexpr std::uint8_t meta_named = 1, meta_http_equiv = 2, meta_text_content = 4;

struct html_context {
  html_state state = html_state::text;
  element el = element::other;
  attr_kind attr = attr_kind::normal;
  url_part url = url_part::none;
  char quote = 0;
  bool names_may_continue = false;  // tag_joined: a branch ended inside an attribute name
  std::uint8_t match = 0;           // progress through "</name" or "--"
  std::uint8_t name_len = 0;        // name_size + 1: a longer name, only its start kept
  // In a <script> start tag's type value: 1 + the characters read so far while they begin a
  // JSON type, json_type_mismatch once they begin none; 0 elsewhere.
  std::uint8_t type_match = 0;
  std::uint8_t json_types_left = 0;  // there: a bit for each JSON type they still begin
  bool json_data = false;  // the <script> holds JSON data, not script
  bool type_seen =
      false;  // in a <script> start tag: it has a type attribute (browsers use the first)
  std::uint8_t meta = 0;   // in a <meta> start tag: the meta_* flags of the attributes so far
  char name[16] = {};      // the tag or attribute name being read, lower case

  bool operator==(const html_context&) const = default;
};

// Advances over literal text; false with an error for text that makes the context
// ambiguous.
bool advance(html_context& c, std::string_view text, std::string& error);

// The context after an interpolated value.
html_context after_value(html_context c);

// The context that two branches leave, or nothing when they disagree.
std::optional<html_context> join(const html_context& a, const html_context& b);

// "HTML text", "a tag name", ...: for error messages.
std::string_view describe(const html_context& c);

}  // namespace platform::tmpl::detail
