// Hostile graphs saved through the workflow editor's save call: answered, never expanded, and
// read in bounded memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "platform/http/codec.hpp"
#include "tests/integration/bad_input/environment.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/http_message.hpp"

namespace bad_input_test {
namespace {

using namespace test_support;
using platform::http::query_escape;

// The peak resident size of this process so far, in KiB.
long PeakKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The status of a save, sent as the editor sends it: escaped once, then form-encoded.
unsigned Save(const std::string& xml) {
  const std::string body = "xml=" + query_escape(query_escape(xml));
  const auto answers =
      statuses(raw_exchange(Portal().port(),
                            "POST /workflow/save HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body));
  return answers.size() == 1 ? answers[0] : 0;
}

std::string BillionLaughs() {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE mxGraphModel [\n<!ENTITY lol0 \"lollollollollol\">\n";
  for (int i = 1; i <= 12; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "\">\n";
  }
  return xml + "]>\n<mxGraphModel><root><mxCell id=\"2\" value=\"&lol12;\" rID=\"&lol12;\" rType=\"data\"/>"
               "</root></mxGraphModel>";
}

std::string DeeplyNested(std::size_t depth) {
  std::string xml = "<mxGraphModel><root><mxCell id=\"2\" rID=\"r\" rType=\"data\"/>";
  for (std::size_t i = 0; i < depth; ++i) xml += "<a>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</a>";
  return xml + "</root></mxGraphModel>";
}

TEST(WorkflowSave, EntityBombsAndDeepNestingAreAnsweredInBoundedMemory) {
  struct Case {
    const char* name;
    std::string xml;
    unsigned status;
  };
  // Each is read whole, then refused: the editor writes no DOCTYPE and no element of its own.
  const std::vector<Case> cases = {
      {"entity_bomb", BillionLaughs(), 400},
      {"deep_nesting", DeeplyNested(100'000), 400},
      {"deep_nesting_unclosed", DeeplyNested(100'000).substr(0, DeeplyNested(100'000).size() / 2),
       400},
      {"deep_doctype", "<!DOCTYPE a [" + std::string(100'000, '[') + "]><mxGraphModel/>", 400},
  };
  const std::string kept = R"(<mxGraphModel><root><mxCell id="0"/></root></mxGraphModel>)";
  ASSERT_EQ(Save(kept), 200u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long before = PeakKiB();
    EXPECT_EQ(Save(c.xml), c.status);
    EXPECT_EQ(SavedGraph(), kept);
    // Expanded, the bomb alone would take gigabytes.
    EXPECT_LT(PeakKiB() - before, 256 * 1024);
    for (const auto& line : Portal().take_texts()) EXPECT_LE(line.size(), 4 * c.xml.size());
  }
  EXPECT_EQ(Portal().get("/static/app.css").status, 200u);  // and serving goes on
}

}  // namespace
}  // namespace bad_input_test
