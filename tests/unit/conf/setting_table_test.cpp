#include "platform/conf/setting_table.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <string>

#include "platform/conf/setting_docs.hpp"
#include "platform/conf/value_forms.hpp"

namespace conf = platform::conf;

namespace {

struct sample {
  unsigned short port = 80;
  std::chrono::milliseconds wait{std::chrono::seconds(5)};
  bool loud = false;
  std::string mode = "calm";
  std::string name = "plain";
};

const conf::setting_table<sample>& sample_table() {
  static const conf::setting_table<sample> table({
      {"port", "80", "where to listen",
       conf::whole_number<sample>("a port number", 1, 65535, [](sample& s) { return &s.port; })},
      {"wait", "5", "how long to wait",
       conf::duration<std::chrono::seconds, sample>("seconds", 0, 60,
                                                    [](sample& s) { return &s.wait; })},
      {"loud", "false", "say more", conf::flag<sample>([](sample& s) { return &s.loud; })},
      {"mode", "calm", "how to behave",
       conf::choice<sample>({"calm", "brisk", "wild"}, [](sample& s) { return &s.mode; })},
      {"name", "plain", "what to be called | shown as <name>",
       conf::text<sample>("text", [](sample& s) { return &s.name; })},
  });
  return table;
}

}  // namespace

TEST(EditDistance, CountsInsertionsDeletionsAndSubstitutions) {
  struct row {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  const row rows[] = {
      {"", "", 0},
      {"port", "port", 0},
      {"", "port", 4},
      {"port", "", 4},
      {"sesion_name", "session_name", 1},
      {"prot", "port", 2},
      {"kitten", "sitting", 3},
      {"Port", "port", 1},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(conf::edit_distance(r.a, r.b), r.distance) << r.a << " / " << r.b;
    EXPECT_EQ(conf::edit_distance(r.b, r.a), r.distance) << r.b << " / " << r.a;
  }
}

TEST(SettingTable, NearestNameIsTheClosestRowAndTheFirstOfEquals) {
  const auto& rows = sample_table().texts();
  EXPECT_EQ(conf::nearest_name("prot", rows), "port");
  EXPECT_EQ(conf::nearest_name("moda", rows), "mode");
  EXPECT_EQ(conf::nearest_name("xxxx", rows), "port") << "every row 4 away: the first";
  EXPECT_EQ(conf::nearest_name("anything", {}), "");
}

TEST(SettingTable, ReadsAFileAndStopsAtAnUnknownKeyOrAMisfit) {
  sample s;
  std::string error;
  ASSERT_TRUE(sample_table().read(
      {{"port", "8080"}, {"wait", "2"}, {"loud", "true"}, {"mode", "wild"}, {"name", ""}}, s,
      error))
      << error;
  EXPECT_EQ(s.port, 8080);
  EXPECT_EQ(s.wait, std::chrono::seconds(2));
  EXPECT_TRUE(s.loud);
  EXPECT_EQ(s.mode, "wild");
  EXPECT_EQ(s.name, "");

  struct row {
    conf::ini_values values;
    const char* error;
  };
  const row rows[] = {
      {{{"prot", "1"}}, R"(unknown setting "prot"; did you mean "port"?)"},
      {{{"port", "0"}}, R"(port = "0": expected a port number, 1-65535)"},
      {{{"port", "65536"}}, R"(port = "65536": expected a port number, 1-65535)"},
      {{{"port", "-1"}}, R"(port = "-1": expected a port number, 1-65535)"},
      {{{"port", "8o"}}, R"(port = "8o": expected a port number, 1-65535)"},
      {{{"port", ""}}, R"(port = "": expected a port number, 1-65535)"},
      {{{"wait", "61"}}, R"(wait = "61": expected seconds, 0-60)"},
      {{{"loud", "yes"}}, R"(loud = "yes": expected true or false)"},
      {{{"mode", "Calm"}}, R"(mode = "Calm": expected calm, brisk or wild)"},
  };
  for (const auto& r : rows) {
    sample untouched;
    EXPECT_FALSE(sample_table().read(r.values, untouched, error));
    EXPECT_EQ(error, r.error);
  }
}

TEST(SettingTable, ReadsLayersWithDefaultsAndLeavesOtherKeysAlone) {
  conf::layered layers;
  layers.push(
      boost::json::parse(R"({"port": "81", "mode": "brisk", "other": "kept"})").as_object());
  layers.push(
      boost::json::parse(R"({"mode": 3, "wait": "x", "someone-else": {"a": 1}})").as_object());
  sample s;
  s.port = 1;
  s.loud = true;
  s.name = "changed";
  const auto warnings = sample_table().read(layers, s);
  EXPECT_EQ(s.port, 81) << "from the lower layer";
  EXPECT_EQ(s.mode, "calm") << "the top layer's number: the default, the lower layer not asked";
  EXPECT_FALSE(s.loud) << "no layer: the default";
  EXPECT_EQ(s.name, "plain");
  EXPECT_EQ(s.wait, std::chrono::seconds(5)) << "a misfit keeps the default";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], R"(wait "x" is not seconds: keeping 5)");
}

TEST(SettingDocs, ExampleAndTableShowEveryRowWithItsDefault) {
  const auto& rows = sample_table().texts();
  const std::string example = conf::ini_example(rows);
  EXPECT_NE(example.find("# port: where to listen\n#   a port number, 1-65535\n# port = 80\n\n"),
            std::string::npos)
      << example;
  EXPECT_NE(example.find("# mode: how to behave\n#   calm, brisk or wild\n# mode = calm\n"),
            std::string::npos)
      << example;
  const std::string table = conf::markdown_table(rows);
  EXPECT_NE(table.find("| `wait` | seconds | 0-60 | `5` | how long to wait |\n"), std::string::npos)
      << table;
  EXPECT_NE(
      table.find("| `name` | text |  | `plain` | what to be called \\| shown as &lt;name> |\n"),
      std::string::npos)
      << table;
  EXPECT_EQ(table.substr(0, table.find('\n')), "| setting | type | range | default | meaning |");
}

TEST(SettingDocs, ReplaceBetweenRewritesOnlyTheMarkedLines) {
  struct row {
    const char* text;
    const char* expected;
  };
  const row rows[] = {
      {"a\n<b>\nold\nlines\n<e>\nz\n", "a\n<b>\nnew\n<e>\nz\n"},
      {"<b>\n<e>\n", "<b>\nnew\n<e>\n"},
      {"a\n<b>\nold\n", "a\n<b>\nold\n"},
      {"a\nold\n<e>\n", "a\nold\n<e>\n"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(conf::replace_between(r.text, "<b>", "<e>", "new\n"), r.expected) << r.text;
}
