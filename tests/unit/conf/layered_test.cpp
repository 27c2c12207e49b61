/*
 * Checks the sources of configuration and how they are stacked. Environment entries and JSON files
 * become JSON objects, which conf::layered holds as layers and searches by dotted path, starting
 * from the one pushed last. INI files are read separately into a flat map. The file tests write a
 * temporary file, read it and remove it again.
 */
#include "platform/conf/ini.hpp"
#include "platform/conf/layered.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace conf = platform::conf;
namespace json = boost::json;

namespace {

// Builds a list ended by a null pointer, the form in which a process receives its environment. The
// vector is taken by value so that the terminator can be added, and its pointers must stay valid
// during the call, as string literals do.
json::object env(std::vector<const char*> entries) {
  entries.push_back(nullptr);
  return conf::environment_layer("ZUSCOUT_", "_", entries.data());
}

// Returns the path of a closed, fully written file. The process number keeps parallel runs apart,
// the name must differ within a run, and the caller removes the file.
std::filesystem::path write_temp(const std::string& name, const std::string& content) {
  auto path = std::filesystem::temp_directory_path() / ("zuscout-conf-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace

TEST(EnvironmentLayer, TakesOnlyTheExactUpperCasePrefixWithTwoSeparators) {
  struct row {
    const char* entry;
    const char* expected;  // serialised layer
  };
  // The prefix is matched by exact case, but the key after it is lowered. A further "_" opens a
  // nested object while "-" stays part of the name, and the value starts after the first "=", so
  // "EQ=a=b" gives "a=b".
  const row rows[] = {
      {"ZUSCOUT__ZU-CATALOG=cat:1", R"({"zu-catalog":"cat:1"})"},
      {"ZUSCOUT__zu-catalog=cat:2", R"({"zu-catalog":"cat:2"})"},
      {"ZUSCOUT__Zu-Catalog-Token=t", R"({"zu-catalog-token":"t"})"},
      {"zuscout__zu-catalog=x", R"({})"},
      {"ZUSCOUT_ZU-CATALOG=x", R"({})"},
      {"OTHER=x", R"({})"},
      {"ZUSCOUT__A_B=nested", R"({"a":{"b":"nested"}})"},
      {"ZUSCOUT__EMPTY=", R"({"empty":""})"},
      {"ZUSCOUT__EQ=a=b", R"({"eq":"a=b"})"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(json::serialize(env({r.entry})), r.expected) << r.entry;
  }
}

TEST(EnvironmentLayer, LaterEntryWithTheSamePathWins) {
  // The two names differ in case and meet at "zu-catalog" once lowered.
  auto layer = env({"ZUSCOUT__ZU-CATALOG=first", "ZUSCOUT__zu-catalog=second"});
  EXPECT_EQ(json::serialize(layer), R"({"zu-catalog":"second"})");
}

TEST(EnvironmentLayer, NestedKeysAreFoundByDottedPath) {
  conf::layered layers;
  layers.push(env({"ZUSCOUT__OUTER_INNER=v"}));
  EXPECT_EQ(layers.text("outer.inner", "d"), "v");
  EXPECT_EQ(layers.text("outer", "d"), "d");  // an object is not text
}

TEST(Layered, TopLayerAnswersAndNonTextMeansDefault) {
  conf::layered layers;
  layers.push(json::parse(R"({"zu-catalog":"bottom:1","token":"keep"})").as_object());
  layers.push(json::parse(R"({"zu-catalog":42})").as_object());
  // The top layer holds the key with a number: the default, lower layers not asked.
  EXPECT_EQ(layers.text("zu-catalog", "default:2"), "default:2");
  // The top layer lacks this key altogether, so the search goes down to the first one.
  EXPECT_EQ(layers.text("token", ""), "keep");
  EXPECT_EQ(layers.text("missing", "fallback"), "fallback");
}

TEST(JsonObjectFile, OnlyAnObjectAtTheStartCounts) {
  struct row {
    const char* content;
    bool found;
  };
  // Text after a complete object is tolerated, but a different JSON value, a broken object or an
  // empty file counts as not found.
  const row rows[] = {
      {R"({"zu-catalog":"a:1"})", true},
      {R"(  {"zu-catalog":"a:1"} trailing words)", true},
      {R"(["not","an","object"])", false},
      {R"({"broken": )", false},
      {"", false},
      {"42", false},
  };
  int i = 0;
  for (const auto& r : rows) {
    auto path = write_temp("f" + std::to_string(i++) + ".json", r.content);
    EXPECT_EQ(conf::read_json_object_file(path).has_value(), r.found) << r.content;
    std::filesystem::remove(path);
  }
  EXPECT_FALSE(conf::read_json_object_file("/nonexistent/dir/search.json").has_value());
}

TEST(IniFile, ReadsTopLevelAndSectionKeys) {
  auto path = write_temp("app.conf", "port = 9090\naddress=127.0.0.1\n[session]\nname = sid\n");
  std::string error;
  auto values = conf::read_ini_file(path, error);
  ASSERT_TRUE(values) << error;
  // Blanks around "=" are dropped. Keys ahead of the first section keep their bare name, and later
  // ones get the section and a dot in front.
  EXPECT_EQ(values->at("port"), "9090");
  EXPECT_EQ(values->at("address"), "127.0.0.1");
  EXPECT_EQ(values->at("session.name"), "sid");
  std::filesystem::remove(path);
}

TEST(IniFile, UnparsableFileIsAnError) {
  auto path = write_temp("bad.conf", "[unclosed\nport = 1\n");
  std::string error;
  EXPECT_FALSE(conf::read_ini_file(path, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(path);
}
