// Reading the saved graph back: the editor opens what the last save kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/http/codec.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/in_process_portal.hpp"

namespace workflow_test {
namespace {

namespace fs = std::filesystem;
using platform::http::query_escape;

// Labels with what the two escapes of a save must carry through: "+", "%", "&", non-ASCII.
const std::string saved_model =
    R"(<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>)"
    R"(<mxCell id="2" value="Sea + temps 100% &amp; Ø" style="data" vertex="1" parent="1" rID="d1" rType="data">)"
    R"(<mxGeometry x="20" y="20" width="170" height="54" as="geometry"/></mxCell></root></mxGraphModel>)";

// The members are built in the order they are declared and destroyed in reverse, so the portal
// starts and stops inside the fresh directory. Swapped, it would outlive the directory it works
// in.
class GraphTest : public testing::Test {
 protected:
  platform::http::client_response Save(const std::string& xml) {
    // The inner escape is the editor's own, the outer one belongs to the form: a "+" travels as
    // "%2B" and then "%252B", and comes out as "+" once both are undone.
    return portal_.send("POST", "/workflow/save", "xml=" + query_escape(query_escape(xml)), true);
  }
  platform::http::client_response Read(platform::http::header_list headers = {},
                                       std::string method = "GET") {
    platform::http::client_request request;
    request.method = std::move(method);
    request.url = portal_.url("/workflow/graph");
    request.headers = std::move(headers);
    return test_support::exchange(request);
  }

  test_support::temporary_working_directory workdir_{"zuscout-graph-"};
  test_support::in_process_portal portal_;
};

TEST_F(GraphTest, AnswersTheBytesTheLastSaveKeptAsXmlThatNoCacheKeeps) {
  ASSERT_EQ(Save(R"(<mxGraphModel><root><mxCell id="0"/></root></mxGraphModel>)").status, 200u);
  // Saving over a different first graph shows that the text is replaced, neither kept nor appended
  // to.
  ASSERT_EQ(Save(saved_model).status, 200u);
  auto r = Read();
  EXPECT_EQ(r.status, 200u);
  EXPECT_EQ(r.body, saved_model);
  EXPECT_EQ(r.header("Content-Type"), "application/xml");
  EXPECT_EQ(r.header("Cache-Control"), "no-store");
  // A download to every browser, never a page of the portal's origin.
  EXPECT_EQ(r.header("Content-Disposition"), "attachment; filename=\"graph.xml\"");
  EXPECT_EQ(r.header("Content-Security-Policy"), "sandbox; default-src 'none'");
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");

  auto head = Read({}, "HEAD");
  EXPECT_EQ(head.status, 200u);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("Content-Type"), "application/xml");
  // The length is that of the body a GET would carry, in bytes: "Ø" takes two in UTF-8, so a count
  // of characters would come out one short.
  EXPECT_EQ(head.header("Content-Length"), std::to_string(saved_model.size()));
}

TEST_F(GraphTest, ARejectedSaveLeavesTheGraphThatIsReadBack) {
  ASSERT_EQ(Save(saved_model).status, 200u);
  ASSERT_EQ(Save("<mxGraphModel><root>").status, 400u);
  EXPECT_EQ(Read().body, saved_model);
}

TEST_F(GraphTest, IsNotFoundBeforeAnySave) {
  auto r = Read();
  EXPECT_EQ(r.status, 404u);
  EXPECT_NE(r.body.find("No workflow has been saved yet."), std::string::npos);
  EXPECT_EQ(r.header("Cache-Control"), "no-store");
  EXPECT_EQ(portal_.take_printed().err, std::vector<std::string>{});
}

TEST_F(GraphTest, AFileThatCannotBeReadIs500WithOneErrorLine) {
  // A directory under the file's name exists but cannot be read as a file, which separates this
  // 500 from the 404 of a missing graph.
  fs::create_directory("graph.xml");
  EXPECT_EQ(Read().status, 500u);
  auto printed = portal_.take_printed();
  ASSERT_EQ(printed.out.size(), 1u) << testing::PrintToString(printed.out);
  EXPECT_NE(printed.out[0].find("[E] workflow graph: cannot read graph.xml: "), std::string::npos)
      << printed.out[0];
}

TEST_F(GraphTest, OnlyThePortalsOwnPagesMayReadIt) {
  ASSERT_EQ(Save(saved_model).status, 200u);
  // An origin includes the port, which is known once the portal runs.
  const std::string own_origin = "http://127.0.0.1:" + std::to_string(portal_.port());
  struct Row {
    platform::http::header_list headers;
    unsigned status;
  };
  // Each row sends at most one of the two headers, so each header is judged by itself. "same-site"
  // is refused too: another port on the same host is still the same site.
  const std::vector<Row> rows = {
      {{{"Sec-Fetch-Site", "cross-site"}}, 403},
      {{{"Sec-Fetch-Site", "same-site"}}, 403},
      {{{"Sec-Fetch-Site", "same-origin"}}, 200},
      {{{"Sec-Fetch-Site", "none"}}, 200},  // typed into the address bar
      {{{"Origin", "http://elsewhere.test"}}, 403},
      {{{"Origin", own_origin}}, 200},
      {{}, 200},  // command-line clients
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.headers));
    for (const char* method : {"GET", "HEAD"}) {
      auto r = Read(row.headers, method);
      EXPECT_EQ(r.status, row.status) << method;
      if (std::string_view(method) == "GET") {
        // Compares two truths: a 200 has to carry the whole graph and a refusal must not. HEAD is
        // left out, its body being empty either way.
        EXPECT_EQ(r.body == saved_model, row.status == 200u);
      }
    }
  }
}

}  // namespace
}  // namespace workflow_test
