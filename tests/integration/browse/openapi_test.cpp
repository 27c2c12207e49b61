// The API's description against its real answers: every documented path and status is
// answered as described, every documented field is there, nothing undocumented is.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/integration/browse/fixture.hpp"
#include "tests/integration/browse/full_records.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

using OpenApiTest = BrowseTest;
using boost::json::object;
using boost::json::value;

const value& Description() {
  static const value doc = [] {
    std::ifstream in(test_support::source_dir() / "swagger/api-v1.json");
    std::stringstream text;
    text << in.rdbuf();
    return boost::json::parse(text.str());
  }();
  return doc;
}

const value& Resolve(const value& schema) {
  if (const auto* ref = schema.as_object().if_contains("$ref")) {
    std::string_view name = ref->as_string();
    name.remove_prefix(name.rfind('/') + 1);
    return Description().at("components").at("schemas").at(name);
  }
  return schema;
}

// Where v departs from schema, one line each; the fixtures set every field, so a documented
// one that is missing is a departure too.
void Compare(const value& schema_or_ref, const value& v, const std::string& where,
             std::vector<std::string>& departures) {
  const object& schema = Resolve(schema_or_ref).as_object();
  auto depart = [&](const std::string& what) { departures.push_back(where + ": " + what); };
  if (const value* any = schema.if_contains("anyOf")) {
    // One of the alternatives holds the value: the departures of the closest are reported.
    std::vector<std::string> closest;
    for (const auto& alternative : any->as_array()) {
      std::vector<std::string> found;
      Compare(alternative, v, where, found);
      if (found.empty()) return;
      if (closest.empty() || found.size() < closest.size()) closest = std::move(found);
    }
    departures.insert(departures.end(), closest.begin(), closest.end());
    return;
  }
  const std::string_view type = schema.at("type").as_string();
  if (type == "object") {
    if (!v.is_object()) return depart("not an object");
    const value* properties = schema.if_contains("properties");
    if (!properties) {
      // A map from names to values of one schema.
      if (v.as_object().empty()) depart("empty map: the fixture shows none of its members");
      for (const auto& [key, member] : v.as_object())
        Compare(schema.at("additionalProperties"), member, where + "." + std::string(key),
                departures);
      return;
    }
    for (const auto& [key, property] : properties->as_object()) {
      const value* member = v.as_object().if_contains(key);
      if (!member) {
        depart("documented field \"" + std::string(key) + "\" missing");
        continue;
      }
      Compare(property, *member, where + "." + std::string(key), departures);
    }
    for (const auto& [key, member] : v.as_object())
      if (!properties->as_object().contains(key))
        depart("undocumented field \"" + std::string(key) + "\"");
  } else if (type == "array") {
    if (!v.is_array()) return depart("not an array");
    if (v.as_array().empty()) depart("empty list: the fixture shows none of its fields");
    for (std::size_t i = 0; i < v.as_array().size(); ++i)
      Compare(schema.at("items"), v.as_array()[i], where + "[" + std::to_string(i) + "]",
              departures);
  } else if (type == "string") {
    if (!v.is_string()) depart("not a string");
  } else if (type == "integer") {
    if (!v.is_int64() && !v.is_uint64()) depart("not an integer");
  } else if (type == "boolean") {
    if (!v.is_bool()) depart("not a boolean");
  } else {
    depart("a schema type the check does not know: " + std::string(type));
  }
}

// How the scripted catalog makes the API answer a documented status. Every path answers 400 to
// a query that cannot be decoded, and 304 to the 200's tag.
struct Scene {
  std::string api_path;  // as documented: "/data/{id}"
  std::string target;    // what the test asks
  std::map<std::string, std::vector<std::pair<std::string, catalog_reply>>> by_status;
  std::map<std::string, std::string> other_targets = {};     // by status, instead of target
  std::map<std::string, std::string> cookie_by_status = {};  // signed in for these statuses
};

// A signed-in account with one workflow of one version, made in the portal's store: the
// Cookie header of its session and the workflow's number.
std::pair<std::string, std::int64_t> SceneAccount() {
  const store::account_key account{"http://scene.test/dex", "scene"};
  boost::asio::io_context io;
  store::result<store::workflow_summary> made;
  boost::asio::co_spawn(
      io,
      [&]() -> boost::asio::awaitable<void> {
        made = co_await Store().create_workflow(
            account, "Scene",
            R"(<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>)",
            0);
      },
      boost::asio::detached);
  io.run();
  if (!made) throw std::runtime_error(made.error().message);
  return {App().signed_in_cookie(account.issuer, account.subject, "scene@example.org"), made->id};
}

// A signed-in caller's workflows: 200 for them, 401 for a visitor, 404 for a number they have no
// workflow of.
std::vector<Scene> WorkflowScenes() {
  const auto [cookie, id] = SceneAccount();
  const std::string one = "/api/v1/workflows/" + std::to_string(id);
  return {{"/workflows",
           "/api/v1/workflows",
           {{"200", {}}, {"304", {}}, {"400", {}}, {"401", {}}},
           {},
           {{"200", cookie}, {"304", cookie}}},
          {"/workflows/{id}",
           one,
           {{"200", {}}, {"304", {}}, {"400", {}}, {"401", {}}, {"404", {}}},
           {{"404", "/api/v1/workflows/999999999"}},
           {{"200", cookie}, {"304", cookie}, {"404", cookie}}}};
}

std::string Asked(const Scene& scene, const std::string& status) {
  if (auto other = scene.other_targets.find(status); other != scene.other_targets.end())
    return other->second;
  if (status == "400")
    return scene.target + (scene.target.find('?') == std::string::npos ? "?" : "&") + "%zz";
  return scene.target;
}

// Every kind's full record, and a query under which every facet, filter and hit list of the
// search has members: GPUs keep the computing units and the datacenter, whose name is marked.
// Enough computing units for a middle page, which links every other page.
Scene SearchScene() {
  boost::json::object found;
  for (const auto& full : FullRecords()) found[full.word] = boost::json::array{full.record};
  auto& computing = found["computing"].as_array();
  for (int i = 1; i < 25; ++i) {
    auto copy = computing.front().as_object();
    copy["ID"] = "copy-" + std::to_string(i);
    computing.push_back(copy);
  }
  const std::vector<std::pair<std::string, catalog_reply>> ok{
      {"/v1/search/byWord?word=North", {200, Json(found)}}};
  return {"/search",
          "/api/v1/search?q=North&gpu=yes&per_page=10&page=2",
          {{"200", ok},
           {"304", ok},
           {"400", {}},
           {"502", {{"/v1/search/byWord?word=North", {500, "boom"}}}}}};
}

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes{SearchScene()};
  boost::json::array computing_like;
  boost::json::object workspace_ids;
  std::vector<std::pair<std::string, catalog_reply>> workspace_ok;
  for (const auto& full : FullRecords()) {
    const std::string id(full.record.at("ID").as_string());
    const std::string catalog = "/v1/" + full.word + "/" + id;
    scenes.push_back({"/" + full.word + "/{id}",
                      "/api/v1/" + full.word + "/" + id,
                      {{"200", {{catalog, {200, Json(full.record)}}}},
                       {"304", {{catalog, {200, Json(full.record)}}}},
                       {"400", {}},
                       {"404", {{catalog, {404, R"({"error":"not found"})"}}}},
                       {"502", {{catalog, {500, "boom"}}}}}});
    workspace_ids[full.word] = boost::json::array{id};
  }
  // The multi-ID look-ups answer in the form of computing units for datacenters and storage.
  auto record = [](std::string_view word) {
    for (const auto& f : FullRecords())
      if (f.word == word) return f.record;
    return object{};
  };
  for (const auto& full : FullRecords()) {
    const std::string id(full.record.at("ID").as_string());
    const bool own_form = full.word == "data" || full.word == "computing";
    auto answered = own_form ? full.record : record("computing");
    answered["ID"] = id;
    workspace_ok.push_back({"/v1/" + full.word + "/multi/%5B" + id + "%5D",
                            {200, Json(boost::json::array{answered})}});
  }
  workspace_ok.push_back({"/v1/workspace/list", {200, Json(workspace_ids)}});
  scenes.push_back({"/workspace",
                    "/api/v1/workspace",
                    {{"200", workspace_ok},
                     {"304", workspace_ok},
                     {"400", {}},
                     {"502", {{"/v1/workspace/list", {500, "boom"}}}}}});
  // A record by the id parameter, with an ID no path can carry.
  auto dots = record("data");
  dots["ID"] = "..";
  const std::string catalog = "/v1/data/%2E%2E";
  scenes.push_back({"/{kind}",
                    "/api/v1/data?id=..",
                    {{"200", {{catalog, {200, Json(dots)}}}},
                     {"304", {{catalog, {200, Json(dots)}}}},
                     {"400", {}},
                     {"404", {{catalog, {404, R"({"error":"not found"})"}}}},
                     {"502", {{catalog, {500, "boom"}}}}},
                    {{"400", "/api/v1/data"}}});
  for (auto& scene : WorkflowScenes()) scenes.push_back(std::move(scene));
  return scenes;
}

TEST_F(OpenApiTest, EveryDocumentedAnswerIsAnsweredAsDocumented) {
  const object& paths = Description().at("paths").as_object();
  const auto scenes = Scenes();
  // The paths with servers of their own lie outside /api/v1 (the catalog's DCAT-AP forms).
  std::size_t api_paths = 0;
  for (const auto& [_, path] : paths) api_paths += path.as_object().contains("servers") ? 0 : 1;
  EXPECT_EQ(api_paths, scenes.size()) << "a documented path without a scene, or one more";
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.api_path);
    const value* path = paths.if_contains(scene.api_path);
    ASSERT_NE(path, nullptr) << "not documented";
    const object& responses = path->at("get").at("responses").as_object();
    EXPECT_EQ(responses.size(), scene.by_status.size());
    for (const auto& [status, response] : responses) {
      SCOPED_TRACE(std::string(status));
      auto how = scene.by_status.find(std::string(status));
      ASSERT_NE(how, scene.by_status.end()) << "no scene for this status";
      AnswerByTarget(how->second);
      platform::http::client_request request;
      request.url = App().url(Asked(scene, std::string(status)));
      if (auto cookie = scene.cookie_by_status.find(std::string(status));
          cookie != scene.cookie_by_status.end())
        request.headers = {{"Cookie", cookie->second}};
      if (status == "304") {
        auto current = test_support::exchange(request);
        request.headers.push_back({"If-None-Match", current.header("ETag")});
      }
      auto answer = test_support::exchange(request);
      EXPECT_EQ(std::to_string(answer.status), std::string(status));
      for (const auto& [header, _] : response.at("headers").as_object())
        EXPECT_NE(answer.header(header), "") << header;
      const value* content = response.as_object().if_contains("content");
      if (!content) {
        EXPECT_EQ(answer.body, "");
        continue;
      }
      ASSERT_TRUE(content->as_object().contains(answer.header("Content-Type")));
      std::vector<std::string> departures;
      Compare(content->at(answer.header("Content-Type")).at("schema"),
              boost::json::parse(answer.body), "answer", departures);
      EXPECT_TRUE(departures.empty()) << ::testing::PrintToString(departures);
    }
  }
}

// The check itself finds what it is meant to find.
TEST(OpenApiCheckTest, FindsMissingUndocumentedAndMistypedFields) {
  const value& schemas = Description().at("components").at("schemas");
  // A record, and a map whose members each follow the one schema of its values.
  const value& record = schemas.at("DatacenterMemoryModel");
  const value& map = schemas.at("SearchResults").at("properties").at("filters");
  struct Case {
    const value& schema;
    std::string json;
    std::size_t departures;
  };
  const std::vector<Case> cases{
      {record, R"({"ecc":true,"size":512})", 0},
      {record, R"({"ecc":true})", 1},
      {record, R"({"ecc":true,"size":512,"extra":1})", 1},
      {record, R"({"ecc":"yes","size":512})", 1},
      {record, R"([])", 1},
      {map, R"({"kind":["data"],"owner":["A","B"]})", 0},
      {map, R"({"kind":["data"],"owner":[1]})", 1},
      {map, R"({"kind":"data"})", 1},
      {map, R"({})", 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> departures;
    Compare(c.schema, boost::json::parse(c.json), "v", departures);
    EXPECT_EQ(departures.size(), c.departures) << c.json;
  }
}

}  // namespace
}  // namespace browse_test
