/*
 * Checks the functions a template can call: builtins such as len, index, printf and slice, and C++
 * functions added through a function_table. Rows that should succeed go through one parameterised
 * body, which renders them over the value from data() and compares the output; rows that should
 * fail compare the whole error message. Output is escaped as HTML text after the function has run,
 * so a quote a function returns is expected as "&#34;". A table function gets its arguments as a
 * span and fails by filling in the error string.
 */
#include "support.hpp"

#include <gtest/gtest.h>

namespace tmpl_test {
namespace {

// Used in two ways: the parameterised rows put the output in expected, builtin_errors puts the
// error message there.
struct call_case {
  const char* text;
  const char* expected;
};

class builtins : public testing::TestWithParam<call_case> {};

// The rows depend on these exact values. "l" has three items, the last a list, so that index can
// take two steps; "s" has five characters but six bytes; "none" and "missing" are left out on
// purpose for the rows that read absent keys.
tmpl::value data() {
  return tmpl::map{{"l", tmpl::list{"x", "y", tmpl::list{1, 2}}},
                   {"m", tmpl::map{{"k", "v"}, {"in", tmpl::map{{"z", 26}}}}},
                   {"s", "héllo"},
                   {"i", 7},
                   {"f", 2.5},
                   {"t", true},
                   {"p", tmpl::make_record(person{"Ada", 36, {"math", "code"}})}};
}

TEST_P(builtins, compute) {
  result r = render(GetParam().text, data());
  EXPECT_EQ(r.error, "") << GetParam().text;
  EXPECT_EQ(r.output, GetParam().expected) << GetParam().text;
}

// len counts bytes, so "héllo" gives 6. index applies its keys one after another: ".l 2 0" takes
// the third item, then that list's first, 1. Without a key it returns the collection itself, and
// an absent map key prints nothing.
INSTANTIATE_TEST_SUITE_P(
    len_index, builtins,
    testing::Values(call_case{"{{len .l}} {{len .m}} {{len .s}} {{len \"\"}}", "3 2 6 0"},
                    call_case{"{{index .l 1}} {{index .l 2 0}} {{index .m \"k\"}}", "y 1 v"},
                    call_case{"{{index .m \"in\" \"z\"}}[{{index .m \"none\"}}] {{index .l}}",
                              "26[] [x y [1 2]]"},
                    call_case{"{{index .p \"Name\"}} {{index .p \"Tags\" 1}} {{$f := \"Age\"}}{{index .p $f}}",
                              "Ada code 36"}));

// and and or return the operand that decided, or the last one: "and 1 0 2" gives 0, "or 0 \"\" 3"
// gives 3. The or with "index .l 99" succeeds only because .s decides first. eq with more operands
// is true if the first equals one of the others.
INSTANTIATE_TEST_SUITE_P(
    logic_and_comparison, builtins,
    testing::Values(
        call_case{"{{and 1 0 2}} {{and 1 2}} {{or 0 \"\" 3}} {{or 0 \"\"}}", "0 2 3 "},
        call_case{"{{and .t .missing.x}} {{or .s (index .l 99)}}", " héllo"},
        call_case{"{{not 0}} {{not .s}}", "true false"},
        call_case{"{{eq .i 7}} {{eq .i 1 2 7}} {{eq .i 1 2}} {{eq .s \"héllo\"}}",
                  "true true false true"},
        call_case{"{{eq 2.0 2.0}} {{eq .t true}} {{eq .none nil}} {{eq .s nil}}",
                  "true true true false"},
        call_case{"{{ne 1 2}} {{ne \"a\" \"a\"}}", "true false"},
        call_case{"{{lt 1 2}} {{le 2 2}} {{gt 1.5 1.0}} {{ge \"b\" \"a\"}} {{lt \"b\" \"a\"}}",
                  "true true true true false"}));

// print puts a space between two operands only when neither is text: "a" 1 2 "b" gives "a1 2b";
// println puts one between all of them. "%.0f" of 2.5 gives 2, the even neighbour. The width in
// "%05d" includes the sign, so -3 gives "-0003". A wrong, missing or extra argument is reported
// inside the output, not as an error. "%#q" uses backquotes unless the text holds a backquote or a
// line break.
INSTANTIATE_TEST_SUITE_P(
    printing, builtins,
    testing::Values(
        call_case{"{{print \"a\" 1 2 \"b\" \"c\" true}}", "a1 2bctrue"},
        call_case{"{{print}}{{print .l}}", "[x y [1 2]]"},
        call_case{"{{printf \"%s|%d|%v|%q\" .s .i .l .s}}", "héllo|7|[x y [1 2]]|&#34;héllo&#34;"},
        call_case{"{{printf \"%f|%.2f|%.0f|%e|%g\" .f .f 2.5 1234.5 0.000012}}",
                  "2.500000|2.50|2|1.234500e+03|1.2e-05"},
        call_case{"{{printf \"%x|%X|%x|%%|%5d|%-4d|%05d|%+d\" 255 255 \"hi\" 42 7 -3 5}}",
                  "ff|FF|6869|%|   42|7   |-0003|+5"},
        call_case{"{{printf \"%.2s|%6.2f|%t\" \"abc\" 3.14159 .t}}", "ab|  3.14|true"},
        // Precision and width count characters: "é" is two bytes but one character.
        call_case{"{{printf \"%.2s|%5s|%-4s|\" \"héllo\" \"hé\" \"é\"}}", "hé|   hé|é   |"},
        call_case{"{{printf \"%d %s\" \"x\"}}", "%!d(text=x) %!s(MISSING)"},
        call_case{"{{printf \"%d\" 1 2}}", "1%!(EXTRA int=2)"},
        call_case{"{{printf \"%q\" \"a\\n\\\"b\\\\\"}}", "&#34;a\\n\\&#34;b\\\\&#34;"},
        call_case{"{{html \"<a href='x'>\"}}", "&lt;a href=&#39;x&#39;&gt;"},
        call_case{"{{urlquery \"a b&c\" 1}}", "a+b%26c1"},
        call_case{"{{0.1}} {{1e21}} {{100.0}} {{-0.5}}", "0.1 1e+21 100 -0.5"},
        call_case{"{{println 1 \"a\" 2}}|{{println}}", "1 a 2\n|\n"},
        call_case{"{{printf \"%T %T %T %T %T %T %T\" 1 1.5 \"s\" true .l .m .none}}",
                  "int float64 string bool []interface {} map[string]interface {} &lt;nil&gt;"},
        call_case{"{{printf \"%T\" .p}}", "person"},
        call_case{"{{printf \"%#q|%#q|%#q\" \"a\\\"b\" \"a`b\" \"a\\nb\"}}",
                  "`a&#34;b`|&#34;a`b&#34;|&#34;a\\nb&#34;"}));

// The end index is exclusive, and a start equal to the length, 3 here, gives an empty list. Texts
// are cut by bytes: 1 to 3 of "héllo" is the two-byte "é". js escapes first and HTML after it, so
// a single quote ends up as a backslash and "&#39;".
INSTANTIATE_TEST_SUITE_P(
    slices_and_js, builtins,
    testing::Values(
        call_case{"{{slice .l}}|{{slice .l 1}}|{{slice .l 1 2}}|{{slice .l 0 1 2}}|{{slice .l 3}}",
                  "[x y [1 2]]|[y [1 2]]|[y]|[x]|[]"},
        call_case{"{{slice \"héllo\" 1 3}}|{{slice .s 0 1}}|{{slice .s}}", "é|h|héllo"},
        // A text's bytes, as Go's index gives them.
        call_case{"{{index .s 0}} {{index .s 1}} {{index \"ab\" 1}}", "104 195 98"},
        call_case{"{{js \"a'b\\\"c\\\\d<e>f&g=h\"}}",
                  "a\\&#39;b\\&#34;c\\\\d\\u003Ce\\u003Ef\\u0026g\\u003Dh"},
        call_case{"{{js \"\\t\\u2028é\" 1}}", "\\u0009\\u2028é1"}));

// Messages are compared whole, with the template's name, the line and the function called. Some
// rows sit one step past a success above: slicing .l from 3 works, from 4 it is out of range.
TEST(builtin_errors, fail_the_execution_with_the_reason) {
  const call_case cases[] = {
      {"{{len 3}}", "t.tpl:1: error calling len: len of int"},
      {"{{len .none}}", "t.tpl:1: error calling len: len of nil"},
      {"{{index .l 5}}", "t.tpl:1: error calling index: index out of range: 5"},
      {"{{index .l \"a\"}}", "t.tpl:1: error calling index: list index is text, not int"},
      {"{{index .m 1}}", "t.tpl:1: error calling index: map key is int, not text"},
      {"{{index .i 1}}", "t.tpl:1: error calling index: can't index item of type int"},
      {"{{index .s 9}}", "t.tpl:1: error calling index: index out of range: 9"},
      {"{{index .s \"a\"}}", "t.tpl:1: error calling index: text index is text, not int"},
      {"{{index .p \"Nick\"}}", "t.tpl:1: error calling index: person has no field Nick"},
      {"{{index .p 0}}", "t.tpl:1: error calling index: record field name is int, not text"},
      {"{{eq .s 1}}", "t.tpl:1: error calling eq: incompatible types for comparison: text and int"},
      // An integer and a float are of different types, as in Go.
      {"{{eq 2 2.0}}",
       "t.tpl:1: error calling eq: incompatible types for comparison: int and float"},
      {"{{lt 1.5 2}}",
       "t.tpl:1: error calling lt: incompatible types for comparison: float and int"},
      {"{{slice .l 4}}", "t.tpl:1: error calling slice: index out of range: 4"},
      {"{{slice .l 2 1}}", "t.tpl:1: error calling slice: invalid slice index: 2 > 1"},
      {"{{slice .s 0 1 2}}", "t.tpl:1: error calling slice: cannot 3-index slice a string"},
      {"{{slice 3}}", "t.tpl:1: error calling slice: can't slice item of type int"},
      {"{{slice .l \"a\"}}", "t.tpl:1: error calling slice: slice index is text, not int"},
      {"{{eq .l .l}}", "t.tpl:1: error calling eq: can't compare values of type list"},
      {"{{lt .t .t}}", "t.tpl:1: error calling lt: can't order values of type bool"},
      {"{{printf 3}}", "t.tpl:1: error calling printf: printf format is int, not text"},
  };
  for (const call_case& c : cases) EXPECT_EQ(render(c.text, data()).error, c.expected) << c.text;
}

// Functions for the tests below; each test builds its own table.
tmpl::function_table table() {
  tmpl::function_table t;
  // Returns empty text for anything but a single person, without an error, so the loop over people
  // can include an item that isn't one.
  t.add("getName", [](std::span<const tmpl::value> args, std::string&) -> tmpl::value {
    if (args.size() == 1)
      if (const person* p = args[0].as<person>()) return p->name;
    return "";
  });
  t.add("shout", [](std::span<const tmpl::value> args, std::string& error) -> tmpl::value {
    // The count is checked first, since args[0] and args[1] exist only when it is 2.
    if (args.size() != 2 || !args[0].if_string() || !args[1].if_string()) {
      error = "shout needs two texts";
      return {};
    }
    return *args[0].if_string() + *args[1].if_string() + "!";
  });
  t.add("people", [](std::span<const tmpl::value>, std::string&) -> tmpl::value {
    return tmpl::list{tmpl::make_record(person{"Eve", 1, {}}), "not a person"};
  });
  // Shares its name with a builtin and returns -1, which no real length can be, so a lookup that
  // picked it would show.
  t.add("len", [](std::span<const tmpl::value>, std::string&) -> tmpl::value { return -1; });
  return t;
}

TEST(table_functions, receive_records_with_their_type) {
  tmpl::function_table t = table();
  result r = render("{{range people}}[{{getName .}}]{{end}} {{getName .p}} {{.p | getName}}",
                    tmpl::map{{"p", tmpl::make_record(person{"Bob", 2, {}})}}, t);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "[Eve][] Bob Bob");
}

// The piped value becomes the last argument: "b" | shout "a" is shout "a" "b", "ab!". In the
// nested call the inner result "xy!" arrives unescaped, and the "<" is escaped once, when the
// outer result is written.
TEST(table_functions, pipe_passes_the_value_last) {
  tmpl::function_table t = table();
  result r = render("{{\"b\" | shout \"a\"}} {{shout \"<\" (shout \"x\" \"y\")}}", {}, t);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "ab! &lt;xy!!");
}

TEST(table_functions, an_error_stops_the_execution) {
  tmpl::function_table t = table();
  result r = render("before\n{{shout 1}}after", {}, t);
  EXPECT_EQ(r.error, "t.tpl:2: error calling shout: shout needs two texts");
  EXPECT_EQ(r.output, "before\n");
}

TEST(table_functions, builtins_keep_their_meaning) {
  tmpl::function_table t = table();
  EXPECT_EQ(render("{{len \"abc\"}}", {}, t).output, "3");
}

// Uses a template_set directly, as the failure must come from add, before anything is executed.
TEST(table_functions, are_resolved_at_parse_time) {
  tmpl::function_table t;
  tmpl::template_set set(t);
  std::string error;
  EXPECT_FALSE(set.add("a.tpl", "{{later 1}}", error));
  EXPECT_EQ(error, "a.tpl:1: function \"later\" not defined");
}

// "shout 1" has one argument and would fail if it ran, so an empty error shows that the second
// operand was never evaluated.
TEST(table_functions, and_or_stop_at_the_deciding_operand) {
  tmpl::function_table t = table();
  result r = render("{{or \"x\" (shout 1)}}{{and 0 (shout 1)}}", {}, t);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "x0");
}

}  // namespace
}  // namespace tmpl_test
