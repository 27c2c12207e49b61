/*
 * Holds the functions behind the template builtins, the table that describes them and the lookup
 * by name. The functions read their arguments by position without counting them, so a caller must
 * first hold a call to the table's minimum and maximum. Failure is reported by filling error and
 * returning a null value, so a null result alone does not mean failure. The comparisons share one
 * three-way compare, wrapped first as a two-operand test and then as a callable function. Indexing
 * stands apart: it hands back a pointer to the element, so that a chain of steps need not copy
 * containers.
 */
#include "platform/tmpl/builtins.hpp"

#include "platform/tmpl/escape.hpp"
#include "platform/tmpl/field_lookup.hpp"
#include "platform/tmpl/format.hpp"
#include "platform/text/percent_encoding.hpp"

#include <array>
#include <optional>

namespace platform::tmpl::detail {

namespace {

value fn_not(std::span<const value> a, std::string&) { return !truthy(a[0]); }

// A text's length is in bytes, so a two-byte UTF-8 letter counts as 2. Numbers, booleans, null and
// records have no length and give the error.
value fn_len(std::span<const value> a, std::string& error) {
  if (const std::string* s = a[0].if_string()) return static_cast<std::int64_t>(s->size());
  if (const list* l = a[0].if_list()) return static_cast<std::int64_t>(l->size());
  if (const map* m = a[0].if_map()) return static_cast<std::int64_t>(m->size());
  error = "len of " + std::string(kind_name(a[0]));
  return {};
}

// -1, 0, 1 for ordered operands; nullopt with an error for operands that can't be compared.
std::optional<int> compare(const value& a, const value& b, bool ordering, std::string& error) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  const std::int64_t* ai = a.if_int();
  const std::int64_t* bi = b.if_int();
  const double* ad = a.if_double();
  const double* bd = b.if_double();
  if (ai && bi) return sign(*ai, *bi);
  // An integer and a float are values of different types, as in Go.
  if (ad && bd) {
    // 2 lies outside the three-way range on purpose: eq sees a non-zero result and says false, ne
    // says true, and test_order rejects it before asking is_gt or is_ge, which would accept it.
    if (*ad != *ad || *bd != *bd) return 2;  // NaN: unequal and unordered
    return sign(*ad, *bd);
  }
  // Byte order, not a locale's: "Z" sorts before "a".
  if (a.if_string() && b.if_string()) {
    int c = a.if_string()->compare(*b.if_string());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Booleans and null have equality but no order. The 1 given here means just "different", which
  // is enough because an ordering never gets this far. Null against any other kind, even a list,
  // is unequal rather than an error.
  if (!ordering) {
    if (a.if_bool() && b.if_bool()) return *a.if_bool() == *b.if_bool() ? 0 : 1;
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null() ? 0 : 1;
  }
  auto basic = [](const value& v) {
    return v.is_null() || v.if_bool() || v.if_int() || v.if_double() || v.if_string();
  };
  // Numbers and texts of one kind have returned by now, so this branch is for ordering two
  // booleans or two nulls. 1 against 1.5 takes the next one, and the last names the first operand
  // that isn't a basic value.
  if (ordering && a.raw().index() == b.raw().index() && basic(a))
    error = "can't order values of type " + std::string(kind_name(a));
  else if (basic(a) && basic(b))
    error = "incompatible types for comparison: " + std::string(kind_name(a)) + " and " +
            std::string(kind_name(b));
  else
    error =
        std::string(ordering ? "can't order values of type " : "can't compare values of type ") +
        std::string(kind_name(basic(a) ? b : a));
  return std::nullopt;
}

// An empty result passes the failure on, with error already set by compare; it must not be read as
// false.
std::optional<bool> test_eq(const value& a, const value& b, std::string& error) {
  std::optional<int> c = compare(a, b, false, error);
  return c ? std::optional<bool>(*c == 0) : std::nullopt;
}

std::optional<bool> test_ne(const value& a, const value& b, std::string& error) {
  std::optional<int> c = compare(a, b, false, error);
  return c ? std::optional<bool>(*c != 0) : std::nullopt;
}

// Named functions rather than operators, so that each can be a template argument of test_order.
bool is_lt(int c) { return c < 0; }
bool is_le(int c) { return c <= 0; }
bool is_gt(int c) { return c > 0; }
bool is_ge(int c) { return c >= 0; }

// With a NaN operand all four orderings are false, so le is not the negation of gt.
template <bool (*is)(int)>
std::optional<bool> test_order(const value& a, const value& b, std::string& error) {
  std::optional<int> c = compare(a, b, true, error);
  return c ? std::optional<bool>(*c != 2 && is(*c)) : std::nullopt;
}

// eq a b c...: whether a equals any of the others.
value fn_eq(std::span<const value> a, std::string& error) {
  // Stops at the first match, so later operands go unchecked: eq 1 1 "x" is true, while eq 1 "x" 1
  // fails at "x".
  for (const value& other : a.subspan(1)) {
    std::optional<bool> same = test_eq(a[0], other, error);
    if (!same) return {};
    if (*same) return true;
  }
  return false;
}

// Turns a two-operand test into a function callable through the table. It reads exactly a[0] and
// a[1], so its rows must keep both argument limits at 2.
template <binary_test test>
value fn_binary(std::span<const value> a, std::string& error) {
  std::optional<bool> r = test(a[0], a[1], error);
  return r ? value(*r) : value();
}

value fn_print(std::span<const value> a, std::string&) {
  std::string out;
  append_print(out, a);
  return out;
}

// Puts a space between every two operands, whatever their kinds; without operands the result is a
// lone newline.
value fn_println(std::span<const value> a, std::string&) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out += ' ';
    append_value(out, a[i]);
  }
  out += '\n';
  return out;
}

value fn_printf(std::span<const value> a, std::string& error) {
  const std::string* f = a[0].if_string();
  if (!f) {
    error = "printf format is " + std::string(kind_name(a[0])) + ", not text";
    return {};
  }
  std::string out;
  append_printf(out, *f, a.subspan(1));
  return out;
}

// Escapes what print would give for a; a single text is escaped as it is, without a copy.
template <class Escape>
value escaped_print(std::span<const value> a, Escape escape) {
  std::string out;
  // The size test comes first because the escaping functions may be called with no arguments, when
  // a[0] would not exist.
  if (const std::string* s = a.size() == 1 ? a[0].if_string() : nullptr) {
    escape(out, *s);
    return out;
  }
  std::string text;
  append_print(text, a);
  escape(out, text);
  return out;
}

// Go's JSEscape: text safe inside a JavaScript string in single or double quotes.
void append_js_escaped(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '\'':
        out += "\\'";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '<':
        out += "\\u003C";
        continue;
      case '>':
        out += "\\u003E";
        continue;
      case '&':
        out += "\\u0026";
        continue;
      case '=':
        out += "\\u003D";
        continue;
      default:
        break;
    }
    if (c < ' ') {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (s.substr(i, 2) == "\xe2\x80" && i + 2 < s.size() &&
               (s[i + 2] == '\xa8' || s[i + 2] == '\xa9')) {
      // The line and paragraph separators end a line in JavaScript.
      out += s[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      // Skips the sequence's other two bytes; the loop's own step passes the first.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
}

value fn_js(std::span<const value> a, std::string&) { return escaped_print(a, append_js_escaped); }

// slice x i j k: x[i:j:k] of a list, x[i:j] of a text.
value fn_slice(std::span<const value> a, std::string& error) {
  const std::string* text = a[0].if_string();
  const list* items = a[0].if_list();
  if (!text && !items) {
    error = "can't slice item of type " + std::string(kind_name(a[0]));
    return {};
  }
  const std::size_t size = text ? text->size() : items->size();
  if (text && a.size() > 3) {
    error = "cannot 3-index slice a string";
    return {};
  }
  // Bounds left out keep these defaults: slice x gives the whole, slice x 1 everything from
  // position 1. Positions in a text count bytes.
  std::array<std::size_t, 3> at{0, size, size};
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::int64_t* n = a[i].if_int();
    if (!n) {
      error = "slice index is " + std::string(kind_name(a[i])) + ", not int";
      return {};
    }
    // A bound may equal size, so slicing at the very end gives an empty result. The negative test
    // must come first, since the cast would turn -1 into a huge number.
    if (*n < 0 || static_cast<std::uint64_t>(*n) > size) {
      error = "index out of range: " + std::to_string(*n);
      return {};
    }
    at[i - 1] = static_cast<std::size_t>(*n);
  }
  // Reports the first pair out of order: slice x 3 1 gives "3 > 1". The third index is only
  // checked here and does not change the elements returned.
  if (at[0] > at[1] || at[1] > at[2]) {
    error = "invalid slice index: " + std::to_string(at[0] > at[1] ? at[0] : at[1]) + " > " +
            std::to_string(at[0] > at[1] ? at[1] : at[2]);
    return {};
  }
  if (text) return text->substr(at[0], at[1] - at[0]);
  return list(items->begin() + static_cast<std::ptrdiff_t>(at[0]),
              items->begin() + static_cast<std::ptrdiff_t>(at[1]));
}

value fn_html(std::span<const value> a, std::string&) {
  // The instantiation is spelled out because a template's bare name can't be deduced as the Escape
  // argument.
  return escaped_print(a, append_html_escaped<std::string>);
}

value fn_urlquery(std::span<const value> a, std::string&) {
  return escaped_print(
      a, [](std::string& out, std::string_view s) { text::append_percent_encoded(out, s, true); });
}

using enum builtin_kind;
using enum predefined_escaper;

// Lookup doesn't depend on the row order. A new row needs limits that cover every argument its
// function reads unasked. The test in eq's row covers two operands only; longer calls need fn_eq.
constexpr std::array builtins{
    builtin{"and", nullptr, and_op, none, 1, -1, nullptr},
    builtin{"eq", fn_eq, plain, none, 2, -1, test_eq},
    builtin{"ge", fn_binary<test_order<is_ge>>, plain, none, 2, 2, test_order<is_ge>},
    builtin{"gt", fn_binary<test_order<is_gt>>, plain, none, 2, 2, test_order<is_gt>},
    builtin{"html", fn_html, plain, html, 0, -1, nullptr},
    builtin{"index", nullptr, index_op, none, 1, -1, nullptr},
    builtin{"js", fn_js, plain, none, 0, -1, nullptr},
    builtin{"le", fn_binary<test_order<is_le>>, plain, none, 2, 2, test_order<is_le>},
    builtin{"len", fn_len, plain, none, 1, 1, nullptr},
    builtin{"lt", fn_binary<test_order<is_lt>>, plain, none, 2, 2, test_order<is_lt>},
    builtin{"ne", fn_binary<test_ne>, plain, none, 2, 2, test_ne},
    builtin{"not", fn_not, not_op, none, 1, 1, nullptr},
    builtin{"or", nullptr, or_op, none, 1, -1, nullptr},
    builtin{"print", fn_print, plain, none, 0, -1, nullptr},
    builtin{"printf", fn_printf, plain, none, 1, -1, nullptr},
    builtin{"println", fn_println, plain, none, 0, -1, nullptr},
    builtin{"slice", fn_slice, plain, none, 1, 4, nullptr},
    builtin{"urlquery", fn_urlquery, plain, urlquery, 0, -1, nullptr},
};

// One lasting null to point at, so that a missing map key differs from the null pointer that means
// failure.
const value missing_entry;

}  // namespace

namespace {

// key as a position in something of size elements, or nullopt with an error.
std::optional<std::size_t> position(const value& key, std::size_t size, std::string_view what,
                                    std::string& error) {
  const std::int64_t* i = key.if_int();
  if (!i) {
    error = std::string(what) + " index is " + std::string(kind_name(key)) + ", not int";
    return std::nullopt;
  }
  // Unlike a slice bound, a position equal to size is refused, so an empty list or text has no
  // valid index.
  if (*i < 0 || static_cast<std::uint64_t>(*i) >= size) {
    error = "index out of range: " + std::to_string(*i);
    return std::nullopt;
  }
  return static_cast<std::size_t>(*i);
}

}  // namespace

// The pointer returned leads into current, computed or a lasting null, so current and computed
// must both outlive its use.
const value* index_step(const value& current, const value& key, value& computed,
                        std::string& error) {
  if (const list* l = current.if_list()) {
    std::optional<std::size_t> at = position(key, l->size(), "list", error);
    return at ? &(*l)[*at] : nullptr;
  }
  if (const map* m = current.if_map()) {
    const std::string* k = key.if_string();
    if (!k) {
      error = "map key is " + std::string(kind_name(key)) + ", not text";
      return nullptr;
    }
    const value* entry = find_entry(*m, *k);
    return entry ? entry : &missing_entry;
  }
  if (const std::string* s = current.if_string()) {
    // A text's byte, as in Go.
    std::optional<std::size_t> at = position(key, s->size(), "text", error);
    if (!at) return nullptr;
    // Going through unsigned char keeps bytes from 0x80 on positive: 0xE9 gives 233.
    computed = static_cast<std::int64_t>(static_cast<unsigned char>((*s)[*at]));
    return &computed;
  }
  if (const record* r = current.if_record()) {
    // A record's field by name, as .Field reads it.
    const std::string* k = key.if_string();
    if (!k) {
      error = "record field name is " + std::string(kind_name(key)) + ", not text";
      return nullptr;
    }
    const value* field = find_field(*r, *k, computed);
    if (!field) error = std::string(r->type_name()) + " has no field " + *k;
    return field;
  }
  // Null ends up here too: a step on from a missing map entry is an error, though the missing
  // entry itself is not.
  error = "can't index item of type " + std::string(kind_name(current));
  return nullptr;
}

// The pointer stays valid for the whole run, as the table is a constant; an unknown name gives
// null.
const builtin* find_builtin(std::string_view name) {
  for (const builtin& b : builtins)
    if (b.name == name) return &b;
  return nullptr;
}

}  // namespace platform::tmpl::detail
