// A signed-in user's saves through /workflow/save, on a portal of its own whose store keeps at
// most two workflows and few bytes per account: a new workflow, a version over the one the
// editor started from, 409 over an older one, a graph no editor opens refused with nothing
// kept, another account's workflow not found, the limits answered with clear errors; the list
// page's rename, duplicate and delete (after confirming).
#include <algorithm>
#include <boost/json.hpp>
#include <filesystem>
#include <memory>

#include "platform/http/codec.hpp"
#include "portal/assembly.hpp"
#include "tests/integration/browse/fixture.hpp"
#include "tests/support/http_exchange.hpp"

namespace browse_test {
namespace {

constexpr const char* kIssuer = "http://saves.test/dex";

std::string Graph(int boxes) {
  std::string cells;
  for (int i = 0; i < boxes; ++i)
    cells += "<mxCell id=\"b" + std::to_string(i) + "\" value=\"Box\" style=\"data\" rID=\"d" +
             std::to_string(i) + "\" rType=\"data\" vertex=\"1\" parent=\"1\"/>";
  return "<mxGraphModel><root><mxCell id=\"0\"/><mxCell id=\"1\" parent=\"0\"/>" + cells +
         "</root></mxGraphModel>";
}

class OwnWorkflowSaveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/zuscout-saves-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    models::PortalSettings site;
    site.Database = "sqlite:" + (dir_ / "zuscout.db").string();
    site.AccountMaxWorkflows = 2;
    site.AccountMaxBytes = 4000;
    auto opened = portal::OpenStore(site);
    ASSERT_TRUE(opened) << opened.error().message;
    portal_ = std::make_unique<test_support::in_process_portal>(test_support::portal_setup{
        .catalog = test_support::catalog_at(Catalog().port()),
        .site = site,
        .store = std::shared_ptr<store::work_store>(std::move(*opened))});
  }
  static void TearDownTestSuite() {
    portal_.reset();
    std::filesystem::remove_all(dir_);
  }

  static std::string Cookie(const std::string& subject) {
    return portal_->signed_in_cookie(kIssuer, subject, subject + "@example.org");
  }
  static platform::http::client_response Send(const std::string& method, const std::string& target,
                                              const std::string& cookie, std::string body = "") {
    platform::http::client_request request;
    request.method = method;
    request.url = portal_->url(target);
    request.headers = {{"Cookie", cookie}};
    if (method == "POST") {
      request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
      request.body = std::move(body);
      request.has_body = true;
    }
    return test_support::exchange(request);
  }
  // A save as the editor sends it: the graph escaped once more than the form does.
  static platform::http::client_response Save(const std::string& cookie, const std::string& graph,
                                              platform::http::form_values fields = {}) {
    fields["xml"] = {platform::http::query_escape(graph)};
    return Send("POST", "/workflow/save", cookie, platform::http::form_encode(fields));
  }
  static boost::json::object Json(const platform::http::client_response& r) {
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    return boost::json::parse(r.body).as_object();
  }
  static std::size_t Listed(const std::string& cookie) {
    auto listed = Send("GET", "/api/v1/workflows", cookie);
    EXPECT_EQ(listed.status, 200u);
    return Json(listed).at("workflows").as_array().size();
  }

  static inline std::filesystem::path dir_;
  static inline std::unique_ptr<test_support::in_process_portal> portal_;
};

TEST_F(OwnWorkflowSaveTest, VersionsGoOverTheOneTheEditorStartedFrom) {
  const std::string ada = Cookie("ada");
  auto made = Save(ada, Graph(1), {{"name", {"Sea study"}}});
  ASSERT_EQ(made.status, 200u) << made.body;
  const auto first = Json(made);
  EXPECT_EQ(first.at("version").as_int64(), 1);
  EXPECT_EQ(first.at("name").as_string(), "Sea study");
  const std::string id = std::to_string(first.at("workflow").as_int64());

  auto second = Save(ada, Graph(2), {{"workflow", {id}}, {"version", {"1"}}});
  ASSERT_EQ(second.status, 200u) << second.body;
  EXPECT_EQ(Json(second).at("version").as_int64(), 2);
  // Another tab that opened version 1 saves over a newer one.
  auto late = Save(ada, Graph(3), {{"workflow", {id}}, {"version", {"1"}}});
  EXPECT_EQ(late.status, 409u);
  EXPECT_EQ(Json(late).at("current_version").as_int64(), 2);

  // The editor reads the version it opened, and which one is the newest.
  auto old = Send("GET", "/workflow/graph?workflow=" + id + "&version=1", ada);
  EXPECT_EQ(old.status, 200u);
  EXPECT_EQ(old.body, Graph(1));
  EXPECT_EQ(old.header("X-Workflow-Version"), "1");
  EXPECT_EQ(old.header("X-Workflow-Current"), "2");

  // Another account finds no such workflow, nor can it save over it.
  const std::string bob = Cookie("bob");
  EXPECT_EQ(Send("GET", "/workflow/graph?workflow=" + id, bob).status, 404u);
  EXPECT_EQ(Save(bob, Graph(1), {{"workflow", {id}}, {"version", {"2"}}}).status, 404u);
  EXPECT_EQ(Send("GET", "/api/v1/workflows/" + id, bob).status, 404u);
  EXPECT_EQ(Listed(bob), 0u);
}

TEST_F(OwnWorkflowSaveTest, WhatIsNotKeptGetsAClearError) {
  const std::string cy = Cookie("cy");
  struct Case {
    const char* what;
    std::string graph;
    platform::http::form_values fields;
    unsigned status;
    const char* says;
  };
  const std::vector<Case> refused{
      {"a document no editor opens", "<svg/>", {}, 400, ""},
      {"a version without the one it started from",
       Graph(1),
       {{"workflow", {"1"}}},
       400,
       "the version it started from"},
      {"more bytes than an account keeps", Graph(60), {}, 409, "at most 4,000 bytes"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    auto answer = Save(cy, c.graph, c.fields);
    EXPECT_EQ(answer.status, c.status);
    if (*c.says) {
      EXPECT_NE(Json(answer).at("error").as_string().find(c.says), std::string::npos);
    }
    EXPECT_EQ(Listed(cy), 0u) << "nothing was kept";
  }
  // Two workflows at most: the third is refused, naming the limit.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Save(cy, Graph(1)).status, 200u);
  auto third = Save(cy, Graph(1));
  EXPECT_EQ(third.status, 409u);
  EXPECT_NE(Json(third).at("error").as_string().find("at most 2 workflows"), std::string::npos);
  EXPECT_EQ(Listed(cy), 2u);
}

TEST_F(OwnWorkflowSaveTest, RenameDuplicateAndDeleteAfterConfirming) {
  const std::string eve = Cookie("eve");
  auto made = Save(eve, Graph(2), {{"name", {"Draft"}}});
  ASSERT_EQ(made.status, 200u);
  const std::string path = "/workflows/" + std::to_string(Json(made).at("workflow").as_int64());
  auto names = [&] {
    std::vector<std::string> out;
    const auto listed = Json(Send("GET", "/api/v1/workflows", eve));  // outlives the loop
    for (const auto& w : listed.at("workflows").as_array())
      out.emplace_back(w.at("name").as_string());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(Send("POST", path + "/rename", eve, "name=Ocean+run").status, 303u);
  EXPECT_EQ(names(), std::vector<std::string>{"Ocean run"});
  EXPECT_EQ(Send("POST", path + "/rename", eve, "name=").status, 400u) << "a name is needed";
  EXPECT_EQ(Send("POST", path + "/duplicate", eve).status, 303u);
  EXPECT_EQ(names(), (std::vector<std::string>{"Copy of Ocean run", "Ocean run"}));

  auto asked = Send("POST", path + "/delete", eve);
  EXPECT_EQ(asked.status, 200u);
  EXPECT_NE(asked.body.find("Delete “Ocean run”?"), std::string::npos);
  EXPECT_EQ(names().size(), 2u) << "nothing deleted before confirming";
  EXPECT_EQ(Send("POST", path + "/delete", eve, "confirmed=yes").status, 303u);
  EXPECT_EQ(names(), std::vector<std::string>{"Copy of Ocean run"});
  // A visitor is sent to sign in, and changes nothing.
  auto visitor = Send("POST", path + "/rename", "", "name=Mine");
  EXPECT_EQ(visitor.status, 302u);
  EXPECT_EQ(visitor.header("Location"), "/login?next=/workflows");
}

// What the editor and the workflows' pages say, in the reader's language: the limits with
// their numbers as the language writes them, the name a copy gets, the confirmation before a
// delete and the notice after a revert.
TEST_F(OwnWorkflowSaveTest, TheirTextsComeInTheReadersLanguage) {
  const struct {
    const char* lang;
    const char* subject;
    std::string bytes;  // the byte limit's message
    const char* workflows;
    const char* copy;
    const char* confirm;
    const char* reverted;
  } cases[] = {
      {"de", "gus", "höchstens 4.000 Byte an Workflows", "Ihr Konto fasst höchstens 2 Workflows.",
       "Kopie von Sea", "„Sea“ löschen?", "Version 3 enthält jetzt den Graphen von Version 1"},
      {"fr", "hal", "au plus 4\u202f000 octets de workflows",
       "Votre compte conserve au plus 2 workflows.", "Copie de Sea",
       "Supprimer «\u00a0Sea\u00a0»\u00a0?",
       "La version 3 contient désormais le graphe de la version 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string who = Cookie(c.subject);
    const std::string lang = std::string("?lang=") + c.lang;
    const auto save = [&](const std::string& graph, platform::http::form_values fields) {
      fields["xml"] = {platform::http::query_escape(graph)};
      return Send("POST", "/workflow/save" + lang, who, platform::http::form_encode(fields));
    };
    auto bytes = save(Graph(60), {});
    EXPECT_EQ(bytes.status, 409u);
    EXPECT_NE(Json(bytes).at("error").as_string().find(c.bytes), std::string::npos) << bytes.body;

    auto made = save(Graph(1), {{"name", {"Sea"}}});
    ASSERT_EQ(made.status, 200u) << made.body;
    const std::string id = std::to_string(Json(made).at("workflow").as_int64());
    const std::string path = "/workflows/" + id;
    ASSERT_EQ(save(Graph(2), {{"workflow", {id}}, {"version", {"1"}}}).status, 200u);
    EXPECT_EQ(Send("POST", path + "/duplicate" + lang, who).status, 303u);
    auto third = save(Graph(1), {});
    EXPECT_EQ(third.status, 409u);
    EXPECT_NE(Json(third).at("error").as_string().find(c.workflows), std::string::npos)
        << third.body;
    EXPECT_NE(Send("GET", "/workflows" + lang, who).body.find(c.copy), std::string::npos);

    EXPECT_NE(Send("POST", path + "/delete" + lang, who).body.find(c.confirm), std::string::npos);
    EXPECT_EQ(Send("POST", path + "/revert" + lang, who, "version=1").status, 303u);
    EXPECT_NE(Send("GET", path + lang, who).body.find(c.reverted), std::string::npos);
  }
}

TEST_F(OwnWorkflowSaveTest, ASessionWithoutItsIssuerIsTheConfiguredProvidersAccount) {
  // Signed in by an earlier build, which kept no issuer in the session.
  const std::string earlier = portal_->signed_in_cookie("", "fay", "fay@example.org");
  ASSERT_EQ(Save(earlier, Graph(1)).status, 200u);
  models::PortalSettings defaults;
  const std::string now =
      portal_->signed_in_cookie(models::IssuerOrigin(defaults) + "/dex", "fay", "fay@example.org");
  EXPECT_EQ(Listed(now), 1u);
  EXPECT_EQ(Listed(Cookie("fay")), 0u) << "another provider's fay is another account";
}

}  // namespace
}  // namespace browse_test
