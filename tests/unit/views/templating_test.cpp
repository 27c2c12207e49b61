/*
 * Checks the functions that pages::RegisterFunctions puts into a template function table. Most
 * tests wrap a swagger model with portal::RecordValue, call a function by name through the
 * fixture's Call or Text, and compare the text, list or error that comes back. LogCapture is
 * placed around calls whose warnings matter, so that both their presence and their absence can be
 * checked. The tests near the end run whole templates through the engine, with the same table, to
 * cover name lookup and output as pages get them.
 */
#include "pages/templating.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "models/resource_kinds.hpp"
#include "platform/log/log.hpp"
#include "platform/tmpl/engine.hpp"
#include "portal/record_values.hpp"

namespace {

using platform::tmpl::value;

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The callback holds this object's address, so the destructor has to replace it before lines
    // goes away. Each line is copied, because a string_view doesn't own its text.
    platform::log::set_capture(
        [this](platform::log::stream, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { platform::log::set_capture({}); }
  std::vector<std::string> lines;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own freshly
// registered table.
class TemplatingTest : public ::testing::Test {
 protected:
  TemplatingTest() { pages::RegisterFunctions(functions_); }

  // Calls a registered function with the given arguments.
  value Call(std::string_view name, std::vector<value> args, std::string& error) const {
    const auto* f = functions_.find(name);
    if (!f) {
      // ADD_FAILURE marks the test failed without stopping it; the caller then gets a null value
      // and an untouched error.
      ADD_FAILURE() << name << " is not registered";
      return {};
    }
    return (*f)(args, error);
  }
  // For functions of one argument that are expected to succeed. It uses EXPECT because the ASSERT
  // macros only work in functions returning void, and falls back to empty text so that the caller
  // can go on.
  std::string Text(std::string_view name, const value& arg) const {
    std::string error;
    value v = Call(name, {arg}, error);
    EXPECT_EQ(error, "") << name;
    const std::string* text = v.if_string();
    EXPECT_NE(text, nullptr) << name << " gave no text";
    return text ? *text : std::string();
  }

  platform::tmpl::function_table functions_;
};

// Works for any model with these four members. Values derive from the prefix, so "data" gives the
// ID "data-id" and the name "data name", and a mixed-up record shows in the comparison.
template <class T>
T Resource(std::string prefix) {
  T r;
  r.ID = prefix + "-id";
  r.Name = prefix + " name";
  r.ShortDescription = prefix + " short";
  r.Logo = "https://logos.example/" + prefix + ".png";
  return r;
}

// The word serves twice: as the prefix of the record's field values and as the type name expected
// from getType and getRtype.
struct ResourceCase {
  std::string word;
  value record;
};

TEST_F(TemplatingTest, ReadsTheCommonFieldsAndTypeOfEveryResourceRecord) {
  const std::vector<ResourceCase> cases = {
      {"computing", portal::RecordValue(Resource<swagger::ModelsComputingModel>("computing"))},
      {"data", portal::RecordValue(Resource<swagger::ModelsDataModel>("data"))},
      {"datacenter", portal::RecordValue(Resource<swagger::ModelsDatacenterModel>("datacenter"))},
      {"storage", portal::RecordValue(Resource<swagger::ModelsStorageModel>("storage"))},
  };
  LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Text("getID", c.record), c.word + "-id");
    EXPECT_EQ(Text("getName", c.record), c.word + " name");
    EXPECT_EQ(Text("getShortDescription", c.record), c.word + " short");
    EXPECT_EQ(Text("getLogo", c.record), "https://logos.example/" + c.word + ".png");
    EXPECT_EQ(Text("getType", c.record), c.word);
    EXPECT_EQ(Text("getRtype", c.record), c.word);
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(TemplatingTest, FieldTextsComeBackExactlyAsStored) {
  auto r = Resource<swagger::ModelsDataModel>("x");
  // Outer spaces, markup and non-ASCII letters would reveal trimming or escaping in the function,
  // and the 5000 characters below would reveal shortening.
  r.Name = "  <b>Ünïcode & spaces</b>  ";
  r.ShortDescription = std::string(5000, 'a');
  value v = portal::RecordValue(r);
  EXPECT_EQ(Text("getName", v), r.Name);
  EXPECT_EQ(Text("getShortDescription", v), r.ShortDescription);
}

TEST_F(TemplatingTest, AnythingButAResourceRecordGivesEmptyTextAndOnlyGetLogoWarns) {
  // Has the same keys as a resource record but is a plain map, which shows that matching field
  // names aren't enough to be read as a record.
  platform::tmpl::map look_alike{
      {"ID", "x"}, {"Name", "n"}, {"Logo", "l"}, {"ShortDescription", "s"}};
  const std::vector<std::pair<std::string, value>> others = {
      {"missing value", value()},
      {"text", value("storage")},
      {"integer", value(7)},
      {"bool", value(true)},
      {"list of records",
       value(platform::tmpl::list{portal::RecordValue(Resource<swagger::ModelsDataModel>("d"))})},
      {"look-alike map", value(look_alike)},
      {"search result", portal::RecordValue(swagger::ModelsSearchResult{})},
      {"workspace", portal::RecordValue(swagger::ModelsWorkspace{})},
  };
  for (const auto& [what, v] : others) {
    SCOPED_TRACE(what);
    // A new capture for each value keeps the count below at exactly one warning, whatever the
    // earlier values logged.
    LogCapture log;
    for (const char* name : {"getID", "getName", "getShortDescription", "getType", "getRtype"}) {
      EXPECT_EQ(Text(name, v), "") << name;
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Text("getLogo", v), "");
    ASSERT_EQ(log.lines.size(), 1u);
    // Only the end is compared, leaving whatever the logger writes before the level out of the
    // test.
    EXPECT_TRUE(log.lines[0].ends_with(" [W] Unable to parse Logo")) << log.lines[0];
  }
}

TEST_F(TemplatingTest, EmptyFieldsOfARecordGiveEmptyTextWithoutWarning) {
  LogCapture log;
  value v = portal::RecordValue(swagger::ModelsDataModel{});
  for (const char* name : {"getID", "getName", "getShortDescription", "getLogo"}) {
    EXPECT_EQ(Text(name, v), "") << name;
  }
  // The type comes from the kind of record and not from a field, so it is known even when every
  // field is empty.
  EXPECT_EQ(Text("getType", v), "data");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(TemplatingTest, EachCallOfGetLogoOnAMissingValueWarnsOnce) {
  LogCapture log;
  // Three calls must give three lines: repeated warnings aren't merged.
  for (int i = 0; i < 3; ++i) Text("getLogo", value());
  EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(TemplatingTest, ReadingFunctionsTakeExactlyOneArgument) {
  for (const char* name : {"getID", "getLogo", "searchResourceToList"}) {
    for (std::size_t n : {0u, 2u}) {
      std::string error;
      // Passes n null values, one too few and then one too many. With two for getID the error
      // reads "wrong number of args for getID: want 1 got 2".
      Call(name, std::vector<value>(n), error);
      EXPECT_EQ(error, "wrong number of args for " + std::string(name) + ": want 1 got " +
                           std::to_string(n));
    }
  }
}

TEST_F(TemplatingTest, SearchResourceToListOrdersDataComputingStorageDatacenter) {
  swagger::ModelsSearchResult result;
  // The fields are filled in a different order from the expected output, and two data records show
  // that order within a kind is kept.
  result.Computing = {Resource<swagger::ModelsComputingModel>("c1")};
  result.Data = {Resource<swagger::ModelsDataModel>("d1"),
                 Resource<swagger::ModelsDataModel>("d2")};
  result.Datacenter = {Resource<swagger::ModelsDatacenterModel>("dc1")};
  result.Storage = {Resource<swagger::ModelsStorageModel>("s1")};

  std::string error;
  value out = Call("searchResourceToList", {portal::RecordValue(result)}, error);
  // Stops here on an error, since the checks below need a list to read.
  ASSERT_EQ(error, "");
  const auto* entries = out.if_list();
  ASSERT_NE(entries, nullptr);
  std::vector<std::string> seen;
  for (const auto& e : *entries) seen.push_back(Text("getType", e) + ":" + Text("getID", e));
  EXPECT_EQ(seen, (std::vector<std::string>{"data:d1-id", "data:d2-id", "computing:c1-id",
                                            "storage:s1-id", "datacenter:dc1-id"}));
  // The entries are the records themselves, with all their fields.
  ASSERT_NE((*entries)[2].as<swagger::ModelsComputingModel>(), nullptr);
  EXPECT_EQ((*entries)[2].as<swagger::ModelsComputingModel>()->Name, "c1 name");
}

TEST_F(TemplatingTest, SearchResourceToListOfAnEmptyResultIsAnEmptyList) {
  std::string error;
  value out =
      Call("searchResourceToList", {portal::RecordValue(swagger::ModelsSearchResult{})}, error);
  EXPECT_EQ(error, "");
  // An empty list must still be a list, not null, so the pointer is checked before it is followed.
  ASSERT_NE(out.if_list(), nullptr);
  EXPECT_TRUE(out.if_list()->empty());
}

TEST_F(TemplatingTest, SearchResourceToListNamesTheWrongType) {
  const std::vector<std::pair<value, std::string>> cases = {
      {portal::RecordValue(Resource<swagger::ModelsDataModel>("d")), "swagger.ModelsDataModel"},
      {portal::RecordValue(swagger::ModelsWorkspace{}), "swagger.ModelsWorkspace"},
      {value(), "nil"},
      {value("text"), "string"},
      {value(platform::tmpl::list{}), "list"},
      {value(platform::tmpl::map{}), "map"},
  };
  for (const auto& [arg, type] : cases) {
    std::string error;
    value out = Call("searchResourceToList", {arg}, error);
    // The message names what was passed: the model's type for a record, or the engine's own word,
    // such as "nil" or "list", for other values.
    EXPECT_EQ(error, "searchResourceToList: expected swagger.ModelsSearchResult, got " + type);
    EXPECT_TRUE(out.is_null());
  }
}

// The engine resolves the names at parse time and hands records through pipelines.
TEST_F(TemplatingTest, TemplatesCallTheFunctionsByName) {
  swagger::ModelsSearchResult result;
  result.Storage = {Resource<swagger::ModelsStorageModel>("s")};
  result.Data = {Resource<swagger::ModelsDataModel>("d")};
  // The set gets the function table up front, then templates are added, finished and only then
  // executed.
  platform::tmpl::template_set set(functions_);
  std::string error;
  ASSERT_TRUE(
      set.add("t.tpl",
              "{{range searchResourceToList .list}}{{getRtype .}}/{{getID .}}={{getName .}};{{end}}"
              "{{getLogo .missing}}|{{getID .missing}}",
              error))
      << error;
  ASSERT_TRUE(set.finish(error)) << error;
  // Starts after parsing, so the single line expected below comes from executing getLogo on the
  // missing value; getID on the same value stays silent.
  LogCapture log;
  std::string out;
  EXPECT_EQ(
      set.execute("t.tpl", value(platform::tmpl::map{{"list", portal::RecordValue(result)}}), out),
      "");
  EXPECT_EQ(out, "data/d-id=d name;storage/s-id=s name;|");
  EXPECT_EQ(log.lines.size(), 1u);

  // Clears the first run's text before out is used again. Here execute reports failure through its
  // return value, which was empty for the successful run above.
  out.clear();
  const std::string failure =
      set.execute("t.tpl", value(platform::tmpl::map{{"list", value("x")}}), out);
  // Searches for the function's message inside the failure, so any context the engine puts around
  // it doesn't matter.
  EXPECT_NE(failure.find("searchResourceToList: expected swagger.ModelsSearchResult, got string"),
            std::string::npos)
      << failure;
}

// The kinds' table reaches pages as JSON in a data block, which the workflow editor reads, and
// as a list a template ranges over.
TEST_F(TemplatingTest, ResourceKindsGivesTheKindsTableAsJSONDataAndAsAList) {
  platform::tmpl::template_set set(functions_);
  std::string error;
  ASSERT_TRUE(set.add(
      "t.tpl",
      "<script type=\"application/json\">{{resourceKinds}}</script>"
      "{{range resourceKinds}}<option value=\"{{.Word}}\">{{.Singular}}, {{.Plural}};{{end}}",
      error))
      << error;
  ASSERT_TRUE(set.finish(error)) << error;
  // The expected JSON is written by hand with its keys in alphabetical order and no spaces.
  // Nothing is escaped, so this holds only while the table's texts need no escaping in JSON or
  // HTML.
  std::string json = "[";
  std::string options;
  for (const auto& kind : models::ResourceKinds()) {
    // A size above 1 means an object already follows the opening bracket, so the first kind gets
    // no comma before it.
    if (json.size() > 1) json += ",";
    json += R"({"InSentence":")" + kind.inSentence + R"(","Plural":")" + kind.plural +
            R"(","Singular":")" + kind.singular + R"(","Word":")" + kind.word + R"("})";
    options += "<option value=\"" + kind.word + "\">" + kind.singular + ", " + kind.plural + ";";
  }
  std::string out;
  EXPECT_EQ(set.execute("t.tpl", value(), out), "");
  EXPECT_EQ(out, "<script type=\"application/json\">" + json + "]</script>" + options);

  // The function takes no arguments, so a single one is already refused.
  Call("resourceKinds", {value("x")}, error);
  EXPECT_EQ(error, "wrong number of args for resourceKinds: want 0 got 1");
}

}  // namespace
