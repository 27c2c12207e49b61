#include "demo/catalog/workspace_store.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixture.hpp"

namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using catalog_demo::resource_type;
using catalog_demo::workspace_store;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class workspace_store_test : public testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "workspace.json"; }
  demo_test::data_dir dir_;
};

TEST_F(workspace_store_test, keeps_ids_across_a_restart_in_a_whole_file) {
  {
    workspace_store ws(file());
    std::string error;
    ASSERT_TRUE(ws.load(error)) << error;  // no file yet: empty
    ASSERT_TRUE(ws.add(resource_type::storage, "s1", error)) << error;
    ASSERT_TRUE(ws.add(resource_type::data, "d1", error)) << error;
    ASSERT_TRUE(ws.add(resource_type::storage, "s1", error)) << error;
  }
  EXPECT_EQ(
      json::parse(read_file(file())),
      json::parse(
          R"({"computing":[],"data":["d1"],"datacenter":[],"storage":["s1"],"user_id":"demo"})"));
  EXPECT_FALSE(fs::exists(dir_.path() / "workspace.json.tmp"));

  workspace_store again(file());
  std::string error;
  ASSERT_TRUE(again.load(error)) << error;
  EXPECT_EQ(again.to_json().at("storage"), json::parse(R"(["s1"])"));
  ASSERT_TRUE(again.add(resource_type::computing, "c1", error)) << error;
  EXPECT_EQ(json::parse(read_file(file())).at("computing"), json::parse(R"(["c1"])"));
  EXPECT_EQ(json::parse(read_file(file())).at("data"), json::parse(R"(["d1"])"));
}

TEST_F(workspace_store_test, refuses_a_file_that_is_no_workspace) {
  struct row {
    std::string text;
    std::string error_end;
  };
  for (const auto& r : std::vector<row>{
           {"{not json", "workspace.json: syntax error"},
           {"[]", "workspace.json: expected a JSON object"},
           {R"({"storage": "s1"})", "workspace.json: \"storage\" must be a list of IDs"},
           {R"({"data": [1]})", "workspace.json: \"data\" must be a list of IDs"},
       }) {
    std::ofstream(file()) << r.text;
    workspace_store ws(file());
    std::string error;
    EXPECT_FALSE(ws.load(error)) << r.text;
    EXPECT_TRUE(error.ends_with(r.error_end)) << error;
  }
  std::ofstream(file())
      << R"({"data": ["d1", "d1"], "storage": null, "user_id": "someone", "Workflows": {}})";
  workspace_store ws(file());
  std::string error;
  ASSERT_TRUE(ws.load(error)) << error;
  EXPECT_EQ(ws.to_json().at("data"), json::parse(R"(["d1"])"));
}

TEST_F(workspace_store_test, a_failed_write_changes_nothing) {
  workspace_store ws(dir_.path() / "missing-dir" / "workspace.json");
  std::string error;
  ASSERT_TRUE(ws.load(error)) << error;
  EXPECT_FALSE(ws.add(resource_type::storage, "s1", error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_EQ(ws.to_json().at("storage"), json::array{});
}

TEST_F(workspace_store_test, concurrent_adds_all_land_in_memory_and_file) {
  workspace_store ws(file());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&ws, t] {
      std::string error;
      for (int i = 0; i < 10; ++i)
        ws.add(resource_type::data, "d" + std::to_string(t * 100 + i), error);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ws.to_json().at("data").as_array().size(), 40u);
  EXPECT_EQ(json::parse(read_file(file())).at("data").as_array().size(), 40u);
}

TEST(workspace_store_memory, lives_in_memory_without_a_file) {
  workspace_store ws;
  std::string error;
  ASSERT_TRUE(ws.load(error));
  ASSERT_TRUE(ws.add(resource_type::datacenter, "dc1", error));
  EXPECT_EQ(ws.to_json().at("datacenter"), json::parse(R"(["dc1"])"));
  EXPECT_EQ(ws.to_json().at("user_id"), "demo");
}

}  // namespace
