// Outputs of constants, written when the template is parsed, and conditions decided from
// their operands: both must give what the same values read from data give.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/tmpl/support.hpp"

namespace {

using namespace tmpl_test;

struct placed {
  std::string name;
  std::string before, after;  // the action stands between them
};

const placed places[] = {
    {"text", "<p>", "</p>"},
    {"title", "<title>a</", "</title>"},
    {"attribute", R"(<p title=")", R"(">)"},
    {"url_start", R"(<a href=")", R"(">)"},
    {"url_path", R"(<a href="/x/)", R"(">)"},
    {"url_query", R"(<a href="/x?q=)", R"(">)"},
    {"srcset", R"(<img srcset=")", R"(">)"},
    {"json", R"(<script type="application/json">)", "</script>"},
};

struct literal {
  std::string source;  // as the template writes it
  tmpl::value value;   // the same, as data
};

const literal literals[] = {
    {R"x("a&b <c> 'd'")x", "a&b <c> 'd'"},
    {R"x("javascript:alert(1)")x", "javascript:alert(1)"},
    {R"x("/p?q=a b&c=%zz")x", "/p?q=a b&c=%zz"},
    {R"x("x.png 2x, y.png 3q!")x", "x.png 2x, y.png 3q!"},
    {"-42", std::int64_t{-42}},
    {"1.5", 1.5},
    {"true", true},
    {R"x("")x", ""},
};

TEST(constant_outputs, are_escaped_as_the_same_value_from_data) {
  for (const placed& p : places) {
    for (const literal& l : literals) {
      SCOPED_TRACE(p.name + " " + l.source);
      const auto from_data = render(p.before + "{{.v}}" + p.after, tmpl::map{{"v", l.value}});
      const auto constant = render(p.before + "{{" + l.source + "}}" + p.after);
      EXPECT_EQ(constant.error, from_data.error);
      EXPECT_EQ(constant.output, from_data.output);
      // Joined with the texts around it, inside a condition and a loop too.
      const auto nested =
          render(p.before + "{{if true}}{{range .r}}{{" + l.source + "}}{{end}}{{end}}" + p.after,
                 tmpl::map{{"r", tmpl::list{1, 2}}});
      const auto nested_data =
          render(p.before + "{{if true}}{{range .r}}{{$.v}}{{end}}{{end}}" + p.after,
                 tmpl::map{{"r", tmpl::list{1, 2}}, {"v", l.value}});
      EXPECT_EQ(nested.error, nested_data.error);
      EXPECT_EQ(nested.output, nested_data.output);
    }
  }
}

TEST(constant_outputs, keep_the_texts_around_them_in_order) {
  auto r =
      render(R"({{"a"}}{{"b"}}-{{.x}}-{{"<c>"}}{{/* */}}{{"d"}}{{"" }}e)", tmpl::map{{"x", "<x>"}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "ab-&lt;x&gt;-&lt;c&gt;de");
}

// Each condition as {{if}} decides it and as the value a variable keeps.
TEST(conditions, decide_as_their_values_would) {
  const tmpl::map data{
      {"a", 1},       {"b", 2},   {"s", "x"},           {"z", 0},
      {"n", nullptr}, {"f", 1.5}, {"l", tmpl::list{1}}, {"m", tmpl::map{{"k", true}}}};
  const std::string conditions[] = {
      "eq .a 1",
      "eq .a .b",
      "eq .s \"x\"",
      "eq .a 2 3 1",
      "eq .a 2 3",
      "ne .a .b",
      "ne .s \"x\"",
      "lt .a .b",
      "le .b .a",
      "gt .f 1.0",
      "ge .a 1",
      "eq .n .n",
      "eq .a .l",
      "lt .s 1",
      "lt true false",
      "eq .a 1.0",
      "not .a",
      "not .z",
      "not (eq .a .l)",
      "not (eq .a 1)",
      "and .a .b",
      "and .a .z .l",
      "and .z (eq .a .l)",
      "and .a (eq .a .l)",
      "or .z .n",
      "or .z .s",
      "or .a (eq .a .l)",
      "or (ne .a 1) .m",
      "and (or .z .a) (not .n)",
      "index .m \"k\"",
      ".m.k",
      "len .l",
  };
  for (const std::string& c : conditions) {
    SCOPED_TRACE(c);
    const auto decided = render("{{if " + c + "}}yes{{else}}no{{end}}", tmpl::value(data));
    const auto kept = render("{{if $c := " + c + "}}yes{{else}}no{{end}}", tmpl::value(data));
    EXPECT_EQ(decided.error, kept.error);
    EXPECT_EQ(decided.output, kept.output);
  }
  // Operands after the deciding one are not evaluated; a failing comparison fails the run.
  const auto render_if = [&](const std::string& c) {
    return render("{{if " + c + "}}yes{{else}}no{{end}}", tmpl::value(data));
  };
  EXPECT_EQ(render_if("and .z (eq .a .l)").output, "no");
  EXPECT_EQ(render_if("or .a (eq .a .l)").output, "yes");
  EXPECT_EQ(render_if("eq .a 2 3 1").output, "yes");
  EXPECT_EQ(render_if("not (eq .a .l)").error,
            "t.tpl:1: error calling eq: can't compare values of type list");
}

}  // namespace
