/*
 * Renders short template texts against one shared set of sample data and compares output and error
 * text exactly. The tables of text and expected output all feed a single parameterized test, so a
 * new rule of the language needs only a new row. Failing templates are tested apart: one table
 * holds faults with their full messages, and further tests cover execution errors and limits on
 * depth. The cases go through render, which names the template t.tpl, and that is why expected
 * errors begin with that name and a line number.
 */
#include "support.hpp"

#include <gtest/gtest.h>

namespace tmpl_test {
namespace {

// Builds the data anew on each call, so no case can affect another. The map m is given b before a,
// so the expected "map[a:1 b:2]" shows that output follows key order and not the order of
// insertion. The key nothing holds a null, which has to print as empty text just as an absent key
// does.
tmpl::value sample() {
  return tmpl::map{
      {"name", "Ann"},
      {"n", 3},
      {"zero", 0},
      {"f", 1.5},
      {"yes", true},
      {"no", false},
      {"empty", ""},
      {"list", tmpl::list{"a", "b", "c"}},
      {"nums", tmpl::list{1, 2, 3, 4}},
      {"emptylist", tmpl::list{}},
      {"m", tmpl::map{{"b", 2}, {"a", 1}}},
      {"nested", tmpl::map{{"inner", tmpl::map{{"x", "deep"}}}}},
      {"p", tmpl::make_record(person{"Bob", 42, {"x", "y"}})},
      {"people",
       tmpl::list{tmpl::make_record(person{"Cy", 7, {}}), tmpl::make_record(person{"Di", 9, {}})}},
      {"nothing", nullptr},
  };
}

// One template and what it must render to. The rows name this type because testing::Values deduces
// its argument types and can't deduce one from bare braces. Both pointers refer to string
// literals, which outlive the stored parameters.
struct syntax_case {
  const char* text;
  // The text after HTML escaping: a quote that comes out of an action is expected as &#34;, while
  // literal template text stays as written.
  const char* expected;
};

class syntax : public testing::TestWithParam<syntax_case> {};

// The error is compared as well as the output, so a row that fails to parse shows its reason and
// not just an empty result. The template text is added to both messages to identify the row.
TEST_P(syntax, renders) {
  result r = render(GetParam().text, sample());
  EXPECT_EQ(r.error, "") << GetParam().text;
  EXPECT_EQ(r.output, GetParam().expected) << GetParam().text;
}

// Number rows can be checked by hand: 0377 is 3*64 + 7*8 + 7 = 255, 0x1.ep0 is 1 + 14/16 = 1.875,
// and 1_0.5e1 is 10.5 * 10 = 105. 08 must still give 8, though 8 is no octal digit. The expected
// "\xc3\xa9" stands apart from "AA" because a C++ hex escape takes in every hex digit that
// follows, so joined they would be read as one oversized escape.
INSTANTIATE_TEST_SUITE_P(
    fields_and_literals, syntax,
    testing::Values(
        syntax_case{"plain text", "plain text"}, syntax_case{"", ""},
        syntax_case{"Hi {{.name}}!", "Hi Ann!"}, syntax_case{"{{.nested.inner.x}}", "deep"},
        syntax_case{"[{{.missing}}][{{.missing.deeper}}][{{.nothing}}]", "[][][]"},
        syntax_case{"{{.p.Name}} {{.p.Age}} {{.p.Tags}}", "Bob 42 [x y]"},
        syntax_case{"{{.list}} {{.m}} {{.emptylist}}", "[a b c] map[a:1 b:2] []"},
        syntax_case{"{{.f}} {{.yes}} {{.n}}", "1.5 true 3"},
        syntax_case{"{{\"q\\t\\\"x\\\"\"}}", "q\t&#34;x&#34;"},
        syntax_case{"{{`raw \\n`}}", "raw \\n"},
        syntax_case{"{{42}} {{-7}} {{0x1F}} {{2.50}} {{1e3}} {{true}} {{print nil}}",
                    "42 -7 31 2.5 1000 true "},
        // Go's number syntax: prefixes, separators, legacy octal, hex floats.
        syntax_case{"{{0377}} {{0o17}} {{0O17}} {{0b101}} {{0x_1F}} {{1_000}} {{-0x10}}",
                    "255 15 15 5 31 1000 -16"},
        syntax_case{"{{0x1.ep0}} {{0X1P-2}} {{1_0.5e1}} {{08}} {{.5}} {{1.}}",
                    "1.875 0.25 105 8 0.5 1"},
        syntax_case{"{{'a'}} {{'\\n'}} {{'\\''}} {{'\\xff'}} {{'\\u00e9'}} {{'é'}} {{'\"'}}",
                    "97 10 39 255 233 233 34"},
        syntax_case{"{{\"\\u00e9\\x41\\101\"}}",
                    "\xc3\xa9"
                    "AA"},
        syntax_case{"{{with .nested}}{{.inner.x}}{{$.name}}{{end}}", "deepAnn"},
        syntax_case{"{{(index .list 1)}}{{(.nested).inner.x}}", "bdeep"},
        syntax_case{"{{with .nested}}{{.}}{{end}}", "map[inner:map[x:deep]]"}));

// A trim marker removes all white space on its side, line breaks included, and leaves the other
// side alone. The dash counts as a marker only when set off by white space, so {{-3}} is a
// negative number. In the last row the space before y survives because it lies inside the if body,
// after the action that trims to its left.
INSTANTIATE_TEST_SUITE_P(trim_markers_and_comments, syntax,
                         testing::Values(syntax_case{"a  {{- .name -}}  b", "aAnnb"},
                                         syntax_case{"a \n {{- .name}} \n b", "aAnn \n b"},
                                         syntax_case{"a {{.name -}} \n\t b", "a Annb"},
                                         syntax_case{"a{{/* note */}}b", "ab"},
                                         syntax_case{"a \n{{- /* multi\nline */ -}}\n b", "ab"},
                                         syntax_case{"{{-3}}", "-3"},
                                         syntax_case{"x {{- if .yes}} y {{- end}}", "x y"}));

// An else if or else with continues the same chain, so one {{end}} closes all of it. In the third
// row .no and .zero are false and .n is 3, which selects c.
INSTANTIATE_TEST_SUITE_P(
    conditionals, syntax,
    testing::Values(
        syntax_case{"{{if .yes}}Y{{end}}{{if .no}}N{{end}}", "Y"},
        syntax_case{"{{if .no}}a{{else}}b{{end}}", "b"},
        syntax_case{"{{if .no}}a{{else if .zero}}b{{else if .n}}c{{else}}d{{end}}", "c"},
        syntax_case{"{{if .missing}}a{{else}}b{{end}}", "b"},
        syntax_case{"{{with .name}}[{{.}}]{{end}}{{with .empty}}x{{else}}none{{end}}", "[Ann]none"},
        syntax_case{"{{with .empty}}a{{else with .n}}{{.}}{{end}}", "3"},
        syntax_case{"{{if and .yes .n}}both{{end}}{{if or .no .zero}}x{{else}}neither{{end}}",
                    "bothneither"},
        syntax_case{"{{if not .emptylist}}empty{{end}}", "empty"}));

// Zero, empty text, an empty list and a missing key count as false. The row with 0.1 would catch a
// test that first cuts the number down to an integer, and "0" is true because text is judged by
// its length, not its content.
INSTANTIATE_TEST_SUITE_P(truthiness, syntax,
                         testing::Values(syntax_case{"{{if false}}t{{else}}f{{end}}", "f"},
                                         syntax_case{"{{if 0}}t{{else}}f{{end}}", "f"},
                                         syntax_case{"{{if 0.0}}t{{else}}f{{end}}", "f"},
                                         syntax_case{"{{if .missing}}t{{else}}f{{end}}", "f"},
                                         syntax_case{"{{if \"\"}}t{{else}}f{{end}}", "f"},
                                         syntax_case{"{{if .emptylist}}t{{else}}f{{end}}", "f"},
                                         syntax_case{"{{if .m}}t{{else}}f{{end}}", "t"},
                                         syntax_case{"{{if .p}}t{{else}}f{{end}}", "t"},
                                         syntax_case{"{{if 0.1}}t{{else}}f{{end}}", "t"},
                                         syntax_case{"{{if \"0\"}}t{{else}}f{{end}}", "t"}));

// A single range variable receives the element, not the index; two receive index or key, then
// element. In the last row the inner loop prints 1 and breaks at 2, since 2 > 1, but the outer
// loop goes on, giving a1b1c1. It reads $.nums because dot is by then an element of .list.
INSTANTIATE_TEST_SUITE_P(
    ranges, syntax,
    testing::Values(syntax_case{"{{range .list}}({{.}}){{end}}", "(a)(b)(c)"},
                    syntax_case{"{{range $i, $e := .list}}{{$i}}={{$e}} {{end}}", "0=a 1=b 2=c "},
                    syntax_case{"{{range $e := .list}}{{$e}}{{end}}", "abc"},
                    syntax_case{"{{range $k, $v := .m}}{{$k}}:{{$v}};{{end}}", "a:1;b:2;"},
                    syntax_case{"{{range .emptylist}}x{{else}}none{{end}}", "none"},
                    syntax_case{"{{range .missing}}x{{else}}none{{end}}", "none"},
                    syntax_case{"{{range .nums}}{{if eq . 3}}{{break}}{{end}}{{.}}{{end}}", "12"},
                    syntax_case{"{{range .nums}}{{if eq . 2}}{{continue}}{{end}}{{.}}{{end}}",
                                "134"},
                    syntax_case{"{{range .people}}{{.Name}}({{.Age}}) {{end}}", "Cy(7) Di(9) "},
                                syntax_case{"{{range $i, $l := .list}}{{range $.nums}}{{if gt . "
                                "1}}{{break}}{{end}}{{$l}}{{.}}{{end}}{{end}}",
                                "a1b1c1"}));

// With = an outer variable changes; with := inside a block a new one hides it until the block
// ends, so the third row prints 2 and then 1. Two rows overwrite a variable still in use: a range
// must go on over the list it started with after $l becomes 1, and $p.Tags must be read before $p
// lets go of its record.
INSTANTIATE_TEST_SUITE_P(
    variables, syntax,
    testing::Values(syntax_case{"{{$x := .name}}{{$x}}", "Ann"},
                    syntax_case{"{{$x := 1}}{{if .yes}}{{$x = 2}}{{end}}{{$x}}", "2"},
                    syntax_case{"{{$x := 1}}{{if .yes}}{{$x := 2}}{{$x}}{{end}}{{$x}}", "21"},
                    syntax_case{"{{$n := 0}}{{range .nums}}{{$n = .}}{{end}}{{$n}}", "4"},
                    syntax_case{"{{with $v := .nested.inner}}{{$v.x}}{{end}}", "deep"},
                    syntax_case{"{{if $v := .name}}{{$v}}{{end}}", "Ann"},
                    syntax_case{"{{with .nested}}{{$.name}} {{.}}{{end}}",
                                "Ann map[inner:map[x:deep]]"},
                    syntax_case{"{{$l := .list}}{{range $l}}{{$l = 1}}{{.}}{{end}}{{$l}}", "abc1"},
                    syntax_case{"{{$p := .p}}{{$p.Name}}{{$p = $p.Tags}}{{$p}}", "Bob[x y]"}));

// The piped value becomes the last argument, so "a" piped into printf "%s%s" "b" gives ba.
// Escaping comes after the final stage: the angle brackets added by printf are escaped too.
INSTANTIATE_TEST_SUITE_P(
    pipelines, syntax,
    testing::Values(syntax_case{"{{.name | printf \"<%s>\"}}", "&lt;Ann&gt;"},
                    syntax_case{"{{.list | len}}", "3"},
                    syntax_case{"{{\"a\" | printf \"%s%s\" \"b\"}}", "ba"},
                    syntax_case{"{{.n | eq 3 | not}}", "false"},
                    syntax_case{"{{printf \"%d-%d\" (len .list) (len (index .nested \"inner\"))}}",
                                "3-1"}));

// Messages are compared whole, so a change of wording or line number in the engine has to be made
// here as well.
TEST(syntax_errors, report_file_line_and_reason) {
  struct error_case {
    const char* text;
    const char* error;
  };
  // Some rows sit right at an edge: 9223372036854775808 is 2^63, one more than a signed 64-bit
  // integer holds. The else branch of a range is not part of the loop, so {{continue}} is refused
  // there, and a variable declared inside an if is unknown after its {{end}}.
  const error_case cases[] = {
      {"a\n\n{{end}}", "t.tpl:3: unexpected {{end}}"},
      {"{{else}}", "t.tpl:1: unexpected {{else}}"},
      {"\n{{if .x}}a", "t.tpl:2: unexpected end of file: missing {{end}} for {{if}} at line 2"},
      {"{{range .x}}{{else}}{{else}}{{end}}", "t.tpl:1: unexpected {{else}}"},
      {"{{.x", "t.tpl:1: unclosed action"},
      {"{{/* x", "t.tpl:1: unclosed comment"},
      {"{{nosuch .x}}", "t.tpl:1: function \"nosuch\" not defined"},
      {"{{.x | nosuch}}", "t.tpl:1: function \"nosuch\" not defined"},
      {"{{$x}}", "t.tpl:1: undefined variable $x"},
      {"{{if .a}}{{$x := 1}}{{end}}{{$x}}", "t.tpl:1: undefined variable $x"},
      {"{{$x = 1}}", "t.tpl:1: undefined variable $x"},
      {"{{break}}", "t.tpl:1: {{break}} outside {{range}}"},
      {"{{range .x}}{{else}}{{continue}}{{end}}", "t.tpl:1: {{continue}} outside {{range}}"},
      {"{{if .a}}{{define \"x\"}}{{end}}{{end}}",
       "t.tpl:1: {{define}} is only allowed at the top level of a file"},
      {"{{define \"x\"}}{{end}}{{define \"x\"}}{{end}}",
       "t.tpl:1: template \"x\" is defined twice"},
      {"{{.x .y}}", "t.tpl:1: unexpected \".y\": only a function takes arguments"},
      {"{{.x | .y}}", "t.tpl:1: can't pipe a value into something that is not a function"},
      {"{{len}}", "t.tpl:1: wrong number of arguments for len: want 1, got 0"},
      {"{{eq 1}}", "t.tpl:1: wrong number of arguments for eq: want at least 2, got 1"},
      {"{{1.2.3}}", "t.tpl:1: bad number syntax: 1.2.3"},
      // As in Go, nil is a value to pass, never a command of its own.
      {"{{nil}}", "t.tpl:1: nil is not a command"},
      {"{{1_}}", "t.tpl:1: bad number syntax: 1_"},
      {"{{0x_}}", "t.tpl:1: bad number syntax: 0x_"},
      {"{{0b102}}", "t.tpl:1: bad number syntax: 0b102"},
      {"{{0x1.8}}", "t.tpl:1: bad number syntax: 0x1.8"},
      {"{{1+2i}}", "t.tpl:1: bad number syntax: 1+2i"},
      {"{{9223372036854775808}}", "t.tpl:1: bad number syntax: 9223372036854775808"},
      {"{{09999999999999999999999}}", "t.tpl:1: bad number syntax: 09999999999999999999999"},
      {"{{''}}", "t.tpl:1: malformed character constant: ''"},
      {"{{'ab'}}", "t.tpl:1: malformed character constant: 'ab'"},
      {"{{'a}}", "t.tpl:1: unterminated character constant"},
      // Arguments are separated by spaces, and only fields, variables and parentheses hold
      // fields.
      {"{{print 3`x`}}", "t.tpl:1: missing space before \"`x`\""},
      {"{{print (print .).}}", "t.tpl:1: missing space before \".\""},
      {"{{true.x}}", "t.tpl:1: unexpected \".x\" after \"true\""},
      {"{{\"a\".x}}", "t.tpl:1: unexpected \".x\" after \"\"a\"\""},
      {"{{..x}}", "t.tpl:1: unexpected \".x\" after \".\""},
      {"{{block \"b\"}}{{end}}", "t.tpl:1: missing pipeline in {{block}}"},
      {"{{if nil}}{{end}}", "t.tpl:1: nil is not a command"},
      {"{{\"\\q\"}}", "t.tpl:1: malformed quoted text \"\\q\""},
      {"{{\"abc}}", "t.tpl:1: unterminated quoted text"},
      {"{{template .x}}", "t.tpl:1: expected a quoted template name in {{template}}, found \".x\""},
      {"{{(.x}}", "t.tpl:1: unexpected \"}}\" in parenthesized pipeline"},
      {"{{}}", "t.tpl:1: missing value before \"}}\""},
      {"{{range $a, $b, $c := .x}}{{end}}", "t.tpl:1: too many variables declared in {{range}}"},
      {"{{if $a, $b := .x}}{{end}}", "t.tpl:1: too many variables declared in {{if}}"},
      {"{{#}}", "t.tpl:1: unexpected \"#\" in action"},
  };
  // No data is passed. Output must stay empty even where literal text comes before the fault, as
  // in "a\n\n{{end}}".
  for (const error_case& c : cases) {
    result r = render(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.output, "");
  }
}

// The 500 ifs are never closed, so the depth error has to come before the one for a missing
// {{end}}. The parentheses do balance, which leaves depth as the only fault. A long chain of pipes
// counts as nesting too, although nothing in its text is nested.
TEST(syntax_errors, nesting_depth_is_bounded) {
  std::string deep;
  for (int i = 0; i < 500; ++i) deep += "{{if 1}}";
  EXPECT_NE(render(deep).error.find("nested too deeply"), std::string::npos);
  std::string parens = "{{" + std::string(500, '(') + "1" + std::string(500, ')') + "}}";
  EXPECT_NE(render(parens).error.find("nested too deeply"), std::string::npos);
  std::string stages = "{{1";
  for (int i = 0; i < 500; ++i) stages += " | print";
  EXPECT_EQ(render(stages + "}}").error, "t.tpl:1: pipeline nested too deeply");
}

// A record differs from a map here: a missing map key prints as nothing, but a name that
// record_field rejects is an error, worded with the name from record_type_name.
TEST(execution_errors, unknown_record_field_names_the_type) {
  result r = render("ok\n{{.p.Nope}}", sample());
  EXPECT_EQ(r.error, "t.tpl:2: person has no field Nope");
}

// Text, a record and an integer can't be ranged over, whereas a missing value is ranged over as if
// empty.
TEST(execution_errors, field_of_a_non_container_and_bad_range) {
  EXPECT_EQ(render("{{.name.x}}", sample()).error, "t.tpl:1: can't read field x of text");
  EXPECT_EQ(render("{{range .name}}{{end}}", sample()).error,
            "t.tpl:1: range can't iterate over text");
  EXPECT_EQ(render("{{range .p}}{{end}}", sample()).error,
            "t.tpl:1: range can't iterate over person");
  EXPECT_EQ(render("{{range 3}}{{end}}").error, "t.tpl:1: range can't iterate over int");
}

// The template calls itself with no condition to stop it, so only the limit on calls ends the run.
TEST(execution_errors, recursion_is_bounded) {
  result r = render_files(
      {{"t.tpl", "{{define \"r\"}}x{{template \"r\" .}}{{end}}{{template \"r\"}}"}}, "t.tpl", {});
  EXPECT_EQ(r.error, "t.tpl:1: template calls nested more than 100 deep");
  // Here each call also opens 40 ifs, so 100 calls would mean 4000 nested blocks. The different
  // message shows that a limit on combined depth is reached before the one on calls.
  std::string nested = "{{define \"r\"}}";
  for (int i = 0; i < 40; ++i) nested += "{{if 1}}";
  nested += "{{template \"r\"}}";
  for (int i = 0; i < 40; ++i) nested += "{{end}}";
  nested += "{{end}}{{template \"r\"}}";
  EXPECT_EQ(render(nested).error, "t.tpl:1: templates nested too deeply");
}

// Values are built straight from std::size_t and unsigned int, with no cast to std::int64_t at the
// call.
TEST(values, any_integer_type_is_an_integer) {
  std::vector<int> v{1, 2};
  result r = render("{{.n}} {{.u}}", tmpl::map{{"n", v.size()}, {"u", 7u}});
  EXPECT_EQ(r.output, "2 7");
}

}  // namespace
}  // namespace tmpl_test
