// Constant functions: called once at parse time when every argument is a literal.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "tests/unit/tmpl/support.hpp"

namespace {

using namespace tmpl_test;

// An "upper" constant that counts its calls, and fails on anything but text.
struct counting_table {
  int calls = 0;
  tmpl::function_table functions;
  counting_table() {
    functions.add_constant("upper", [this](std::span<const tmpl::value> args, std::string& error) {
      ++calls;
      const std::string* s = args.size() == 1 ? args[0].if_string() : nullptr;
      if (!s) {
        error = "expected one text";
        return tmpl::value();
      }
      std::string out = *s;
      for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return tmpl::value(std::move(out));
    });
  }
};

TEST(constant_functions, literal_calls_are_made_once_when_parsing) {
  counting_table t;
  tmpl::template_set set(t.functions);
  std::string error;
  ASSERT_TRUE(
      set.add("t.tpl", R"(<p title="{{upper "a&b"}}">{{upper "x"}}{{"y" | upper}}</p>)", error))
      << error;
  ASSERT_TRUE(set.finish(error)) << error;
  EXPECT_EQ(t.calls, 2 + 1);
  for (int i = 0; i < 3; ++i) {
    std::string out;
    EXPECT_EQ(set.execute("t.tpl", {}, out), "");
    // The folded value is escaped for where it stands, like any other.
    EXPECT_EQ(out, R"(<p title="A&amp;B">XY</p>)");
  }
  EXPECT_EQ(t.calls, 3);
}

TEST(constant_functions, other_arguments_are_called_each_time) {
  counting_table t;
  tmpl::map data{{"Name", "ada"}};
  for (int i = 0; i < 2; ++i) {
    auto r =
        render("{{upper .Name}}|{{upper (printf \"%s!\" .Name)}}", tmpl::value(data), t.functions);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "ADA|ADA!");
  }
  EXPECT_EQ(t.calls, 4);
}

TEST(constant_functions, an_error_of_a_literal_call_fails_the_parse) {
  counting_table t;
  auto r = render("line one\n{{upper 42}}", {}, t.functions);
  EXPECT_EQ(r.error, "t.tpl:2: error calling upper: expected one text");
  EXPECT_EQ(r.output, "");
  // A plain function of the same kind waits for the page.
  tmpl::function_table plain;
  plain.add("upper", *t.functions.find("upper"));
  EXPECT_FALSE(plain.is_constant("upper"));
  auto late = render("{{upper 42}}", {}, plain);
  EXPECT_EQ(late.error, "t.tpl:1: error calling upper: expected one text");
}

}  // namespace
