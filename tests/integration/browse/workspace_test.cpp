// The workspace page: its one to five catalog calls, the order of its list, its failures.
#include <map>

#include "tests/integration/browse/fixture.hpp"

namespace browse_test {
namespace {

using WorkspaceTest = BrowseTest;

// Answers each path with its scripted reply, anything else 404.
void AnswerByPath(std::map<std::string, catalog_reply> replies) {
  // The lambda keeps its own copy of the map, because it is called later, when the portal's
  // requests come in and this function's parameter is gone. A reference would dangle by then.
  Catalog().script([replies](const catalog_call& call) {
    // The target is matched whole and in its escaped form, so a test writes
    // /v1/data/multi/%5Bd1%5D and not [d1]. A request the test did not foresee gets the 404 and so
    // shows up as a failure.
    auto it = replies.find(call.target);
    return it == replies.end() ? catalog_reply{404, "{}"} : it->second;
  });
}

// Keeps the records in the order passed and wraps even a single one in an array, the form in which
// the multi calls below answer.
std::string List(std::initializer_list<boost::json::object> records) {
  boost::json::array a;
  for (const auto& r : records) a.push_back(r);
  return Json(a);
}

TEST_F(WorkspaceTest, EmptyWorkspaceCostsOneCallAndShowsTheEmptyState) {
  for (const std::string path : {"/workspace", "/workspace/"}) {
    SCOPED_TRACE(path);
    // Set anew for each spelling of the path, and each pass expects to see only its own single
    // call. The answer names a user_id, yet the page must still call the workspace shared and
    // offer to sign in.
    AnswerByPath(
        {{"/v1/workspace/list",
          {200, R"({"computing":[],"data":[],"datacenter":[],"storage":[],"user_id":"u"})"}}});
    auto page = App().get(path);
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/workspace/list"});
    EXPECT_NE(At(page.body, "The shared workspace is empty"), std::string::npos);
    EXPECT_NE(At(page.body, "Sign in to keep a workspace of your own"), std::string::npos);
    EXPECT_NE(At(page.body, "href=\"/search?q=\""), std::string::npos);
    EXPECT_TRUE(App().take_texts().empty());
  }
}

TEST_F(WorkspaceTest, OneIdPerGroupMakesFiveCallsTheGroupsAtOnce) {
  // The datacenter and storage calls answer with their own records; the portal reads them as
  // computing records, yet shows and links each under the group whose ID list it came from.
  auto datacenter = Resource("dc1", "North site");
  datacenter["owner"] = "North university";
  datacenter["cpu"] = {{"cores", 64}};
  auto storage = Resource("s1", "Cold store");
  storage["size"] = 500;
  AnswerByPath({
      {"/v1/workspace/list",
       {200, R"({"data":["d1"],"computing":["c1"],"datacenter":["dc1"],"storage":["s1"]})"}},
      {"/v1/data/multi/%5Bd1%5D", {200, List({Resource("d1", "Sea temperatures")})}},
      {"/v1/computing/multi/%5Bc1%5D", {200, List({Resource("c1", "Aligner")})}},
      {"/v1/datacenter/multi/%5Bdc1%5D", {200, List({datacenter})}},
      {"/v1/storage/multi/%5Bs1%5D", {200, List({storage})}},
  });
  auto page = App().get("/workspace");
  ASSERT_EQ(page.status, 200u);
  // The list call has to come first, since its answer supplies the IDs for the other four. Those
  // four stand here in alphabetical order, which is not the order of the page, where data sets
  // come before computing units.
  EXPECT_EQ(
      CallTargetsThenAtOnce(),
      (std::vector<std::string>{"GET /v1/workspace/list", "GET /v1/computing/multi/%5Bc1%5D",
                                "GET /v1/data/multi/%5Bd1%5D", "GET /v1/datacenter/multi/%5Bdc1%5D",
                                "GET /v1/storage/multi/%5Bs1%5D"}));
  // Offsets of each group's heading, link and type badge, gathered in the order expected on the
  // page. Sorted offsets then prove both the order of the groups and that each entry stands under
  // its own heading.
  std::vector<std::size_t> where;
  for (
      const char* text :
      {R"(<h2 class="h5" id="workspace-data-heading">Data sets <span class="text-body-secondary fw-normal group-count">(1)</span></h2>)",
       "href=\"/details/data/d1\"", "rtype-data\">Data set</span>",
       R"(<h2 class="h5" id="workspace-computing-heading">Computing units <span class="text-body-secondary fw-normal group-count">(1)</span></h2>)",
       "href=\"/details/computing/c1\"", "rtype-computing\">Computing unit</span>",
       R"(<h2 class="h5" id="workspace-datacenter-heading">Datacenters <span class="text-body-secondary fw-normal group-count">(1)</span></h2>)",
       "href=\"/details/datacenter/dc1\"", "rtype-datacenter\">Datacenter</span>",
       R"(<h2 class="h5" id="workspace-storage-heading">Storage offers <span class="text-body-secondary fw-normal group-count">(1)</span></h2>)",
       "href=\"/details/storage/s1\"", "rtype-storage\">Storage offer</span>"}) {
    where.push_back(At(page.body, text));
    // Stops at the first missing text: npos is the largest size_t, so as the last entry it would
    // still pass the sorted check below.
    ASSERT_NE(where.back(), std::string::npos) << text;
  }
  EXPECT_TRUE(std::is_sorted(where.begin(), where.end()));
  EXPECT_EQ(At(page.body, "/details/computing/dc1"), std::string::npos);
  EXPECT_EQ(At(page.body, "/details/computing/s1"), std::string::npos);
  for (const char* name : {"Sea temperatures", "Aligner", "North site", "Cold store"}) {
    EXPECT_NE(At(page.body, name), std::string::npos) << name;
  }
  EXPECT_NE(At(page.body, "workspace-total\">4 resources collected</p>"), std::string::npos);
  EXPECT_TRUE(App().take_texts().empty());
}

TEST_F(WorkspaceTest, EntriesCarryingTheirTypeLinkToThatTypesDetails) {
  // A catalog that fills "type" tells which details page a computing-typed entry belongs to.
  auto datacenter = Resource("dc1", "North site");
  datacenter["type"] = "datacenter";
  auto storage = Resource("s1", "Cold store");
  storage["type"] = "storage";
  // The list answer leaves out the data and computing keys altogether instead of giving empty
  // lists, and the page must come out all the same.
  AnswerByPath({
      {"/v1/workspace/list", {200, R"({"datacenter":["dc1"],"storage":["s1"]})"}},
      {"/v1/datacenter/multi/%5Bdc1%5D", {200, List({datacenter})}},
      {"/v1/storage/multi/%5Bs1%5D", {200, List({storage})}},
  });
  auto page = App().get("/workspace");
  ASSERT_EQ(page.status, 200u);
  EXPECT_NE(At(page.body, "href=\"/details/datacenter/dc1\""), std::string::npos);
  EXPECT_NE(At(page.body, "href=\"/details/storage/s1\""), std::string::npos);
  // The workflow link joins type, ID and name with colons, and the name is escaped: "Cold store"
  // becomes Cold%20store.
  EXPECT_NE(At(page.body, "href=\"/workflow#add=storage:s1:Cold%20store\""), std::string::npos);
}

// The IDs d2, d1, d2 keep their order and their duplicate: joined by spaces in brackets they read
// [d2 d1 d2], which is escaped to %5Bd2%20d1%20d2%5D.
TEST_F(WorkspaceTest, SkipsEmptyGroupsAndSendsIdListsAsGiven) {
  AnswerByPath({
      {"/v1/workspace/list", {200, R"({"data":["d2","d1","d2"],"storage":["s1"]})"}},
      {"/v1/data/multi/%5Bd2%20d1%20d2%5D",
       {200, List({Resource("d2", "Second data"), Resource("d1", "First data")})}},
      {"/v1/storage/multi/%5Bs1%5D", {200, List({Resource("s1", "Cold store")})}},
  });
  auto page = App().get("/workspace");
  ASSERT_EQ(page.status, 200u);
  EXPECT_EQ(
      CallTargetsThenAtOnce(),
      (std::vector<std::string>{"GET /v1/workspace/list", "GET /v1/data/multi/%5Bd2%20d1%20d2%5D",
                                "GET /v1/storage/multi/%5Bs1%5D"}));
  auto second = At(page.body, "Second data");
  auto first = At(page.body, "First data");
  auto store = At(page.body, "Cold store");
  // Together with the two comparisons below this proves that all three names were found: npos is
  // larger than any offset, so neither smaller one can be npos once store is not.
  ASSERT_NE(store, std::string::npos);
  EXPECT_LT(second, first);
  EXPECT_LT(first, store);
  // Counts the records that came back, not the IDs listed: three data IDs and one storage ID would
  // make four, but the answers hold 2 + 1 records.
  EXPECT_NE(At(page.body, "workspace-total\">3 resources collected</p>"), std::string::npos);
}

TEST_F(WorkspaceTest, AFailingGroupCostsAWarningNotThePage) {
  AnswerByPath({
      {"/v1/workspace/list", {200, R"({"data":["d1"],"computing":["c1"]})"}},
      {"/v1/data/multi/%5Bd1%5D", {503, "down"}},
      {"/v1/computing/multi/%5Bc1%5D", {200, List({Resource("c1", "Aligner")})}},
  });
  auto page = App().get("/workspace");
  EXPECT_EQ(page.status, 200u);
  // The list call and one call for each of the two groups: the 503 neither holds back the other
  // group nor leads to a second try.
  EXPECT_EQ(CallTargets().size(), 3u);
  EXPECT_NE(At(page.body, "Aligner"), std::string::npos);
  EXPECT_NE(At(page.body, "href=\"/details/computing/c1\""), std::string::npos);
  EXPECT_EQ(App().take_warnings(), std::vector<std::string>{"503 Service Unavailable"});
}

// Without the list there are no IDs to go on with, so this failure ends the page, unlike that of a
// single group. The browser gets 502 while the warning keeps the catalog's own status, 500.
TEST_F(WorkspaceTest, FailingWorkspaceCallEndsWithOneWarningAnd502) {
  AnswerByPath({{"/v1/workspace/list", {500, "boom"}}});
  auto page = App().get("/workspace");
  EXPECT_EQ(page.status, 502u);
  EXPECT_TRUE(IsFailurePage(page.body, "Catalog unavailable")) << page.body;
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/workspace/list"});
  EXPECT_EQ(App().take_warnings(), std::vector<std::string>{"500 Internal Server Error"});

  CatalogDown();
  page = App().get("/workspace");
  EXPECT_EQ(page.status, 502u);
  // One and not two: taking the warnings above already removed the one left by the first request.
  EXPECT_EQ(App().take_warnings().size(), 1u);
}

}  // namespace
}  // namespace browse_test
