// What the portal's routes declare, seen from a client: cross-site writes refused, each route's
// body limit held before the body is read, the security headers on every page, and HEAD.
#include <gtest/gtest.h>

#include <fstream>

#include "models/config.hpp"
#include "platform/http/codec.hpp"
#include "tests/integration/bad_input/environment.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"

namespace bad_input_test {
namespace {

using namespace test_support;
using platform::http::query_escape;

// One request to the portal as Host "portal.test", with extra header lines and a form body.
std::string Send(const std::string& method, const std::string& target, const std::string& headers,
                 const std::string& form = "", bool has_body = false) {
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: portal.test\r\nConnection: close\r\n" + headers;
  if (has_body) {
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) +
               "\r\n";
  }
  return raw_exchange(Portal().port(), request + "\r\n" + form);
}

const std::string kGraph = R"(<mxGraphModel><root><mxCell id="2" style="data" rID="r" rType="data"/></root></mxGraphModel>)";
const std::string kOtherGraph = R"(<mxGraphModel><root><mxCell id="0"/></root></mxGraphModel>)";

// Every state-changing route, every way a browser tells where a request comes from.
TEST(CrossSite, StateChangingRoutesRefuseRequestsFromOtherSites) {
  struct way {
    const char* name;
    std::string method, target, form;
    bool has_body;
  };
  const std::string value = query_escape(query_escape(kOtherGraph));
  const std::vector<way> ways = {
      {"save by GET", "GET", "/workflow/save?xml=" + value, "", false},
      {"save by POST", "POST", "/workflow/save", "xml=" + value, true},
      {"save by PUT", "PUT", "/workflow/save", "xml=" + value, true},
      {"details POST", "POST", "/details/storage/s1", "", true},
  };
  struct origin {
    const char* headers;
    bool refused;
  };
  const std::vector<origin> origins = {
      {"Sec-Fetch-Site: cross-site\r\n", true},
      {"Sec-Fetch-Site: same-site\r\n", true},
      {"Sec-Fetch-Site: same-origin\r\n", false},
      {"Sec-Fetch-Site: none\r\n", false},
      {"Sec-Fetch-Site: same-origin\r\nOrigin: http://elsewhere.test\r\n", false},  // fetch metadata decides
      {"Sec-Fetch-Site: cross-site\r\nOrigin: http://portal.test\r\n", true},
      {"Origin: http://elsewhere.test\r\n", true},
      {"Origin: http://portal.test:8080\r\n", true},
      {"Origin: null\r\n", true},
      {"Origin: http://portal.test\r\n", false},
      {"Origin: https://PORTAL.test\r\n", false},  // behind a TLS proxy
      {"", false},                                 // command-line clients
  };
  Catalog().answer({200, "{}"});
  for (const auto& w : ways) {
    for (const auto& o : origins) {
      SCOPED_TRACE(std::string(w.name) + " with " + testing::PrintToString(std::string(o.headers)));
      { std::ofstream(PortalDir() / "www" / "graph.xml", std::ios::binary) << kGraph; }
      Catalog().answer({200, "{}"});
      const auto answer = Send(w.method, w.target, o.headers, w.form, w.has_body);
      const bool saved = SavedGraph() == kOtherGraph;
      const bool added = !Catalog().calls().empty();
      if (o.refused) {
        EXPECT_EQ(status_of(answer), 403u) << answer;
        EXPECT_NE(body_of(answer).find("<title>Forbidden</title>"), std::string::npos) << answer;
        EXPECT_FALSE(saved || added);
      } else {
        EXPECT_NE(status_of(answer), 403u) << answer;
        EXPECT_TRUE(w.name[0] == 'd' ? added : saved);
      }
    }
  }
  Portal().take_texts();
}

// A body longer than its route takes is refused from the head, before a byte of it is sent.
TEST(BodyLimits, EachRouteTakesItsOwn) {
  struct row {
    const char* name;
    std::string head;
    unsigned status;
  };
  const std::string save_limit = std::to_string(8 * 1024 * 1024);
  const std::string over_save = std::to_string(8 * 1024 * 1024 + 1);
  const std::vector<row> rows = {
      {"save over 8 MiB", "POST /workflow/save HTTP/1.1\r\nHost: x\r\nContent-Length: " + over_save + "\r\n", 413},
      {"details over a small form", "POST /details/storage/s1 HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n", 413},
      {"page over a small form", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n", 413},
      {"multipart to a page", "POST /item/add HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                              "Content-Length: 1000000\r\n", 413},
      {"unknown path", "POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 60000000\r\n", 404},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    raw_connection wire(Portal().port());
    ASSERT_TRUE(
        wire.send(r.head + "\r\n"));  // the head only: the answer must not wait for the body
    const auto answer = wire.read(std::chrono::seconds(5));
    EXPECT_EQ(statuses(answer), std::vector<unsigned>{r.status}) << answer;
    EXPECT_TRUE(wire.closed());
  }
  // A chunked save that grows past the limit is cut off at it.
  raw_connection wire(Portal().port());
  ASSERT_TRUE(
      wire.send("POST /workflow/save HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
  const std::string chunk(1024 * 1024, 'x');
  for (int i = 0; i < 9 && wire.send("100000\r\n" + chunk + "\r\n"); ++i) {
  }
  EXPECT_EQ(statuses(wire.read(std::chrono::seconds(5))), std::vector<unsigned>{413});
  // A save of exactly the limit is read.
  const std::string body = "xml=" + std::string(8 * 1024 * 1024 - 4, 'a');
  EXPECT_EQ(status_of(Send("POST", "/workflow/save", "", body, true)),
            400u);  // read, and not a graph
  Portal().take_texts();
}

// Every page carries the policy headers; pages, which show who is signed in, are never stored.
TEST(ResponseHeaders, EveryPageCarriesThePolicies) {
  const std::string csp =
      "default-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action "
      "'self' " +
      models::IssuerOrigin(models::PortalSettings{}) +
      "; img-src 'self' data: https: http://127.0.0.1:" + std::to_string(Catalog().port()) +
      "; style-src 'self' 'unsafe-inline'";
  Catalog().answer({200, R"({"data":[],"computing":[],"storage":[],"datacenter":[]})"});
  struct row {
    const char* method;
    const char* target;
    unsigned status;
    bool page;
  };
  const row rows[] = {
      {"GET", "/", 200, true},          {"GET", "/workflow", 200, true},   {"GET", "/search?q=x", 200, true},
      {"GET", "/nowhere", 404, true},   {"POST", "/", 405, false},         {"BREW", "/", 405, true},
      {"GET", "/static/app.css", 200, false}, {"HEAD", "/", 200, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + r.target);
    const auto answer = Send(r.method, r.target, "");
    EXPECT_EQ(status_of(answer), r.status) << answer.substr(0, 300);
    EXPECT_EQ(header_value(answer, "Content-Security-Policy"), csp);
    EXPECT_EQ(header_value(answer, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(header_value(answer, "Referrer-Policy"), "same-origin");
    EXPECT_FALSE(header_value(answer, "Date").empty());
    if (r.page) {
      EXPECT_EQ(header_value(answer, "Cache-Control"), "no-store");
    }
    if (r.status == 405) {
      EXPECT_EQ(header_value(answer, "Allow"), "GET, HEAD");
    }
  }
  Portal().take_texts();
}

// HEAD answers with the headers GET gives and no body, on the table's GET-only routes too.
TEST(Head, IsAnsweredWhereverGetIs) {
  // The guarded user page and the static directory redirect; the others are pages.
  for (const char* target : {"/", "/login", "/workflow", "/map", "/item", "/user", "/swagger"}) {
    SCOPED_TRACE(target);
    const auto get = Send("GET", target, "");
    const auto head = Send("HEAD", target, "");
    EXPECT_EQ(status_of(head), status_of(get)) << head;
    EXPECT_EQ(header_value(head, "Content-Length"), std::to_string(body_of(get).size()));
    EXPECT_EQ(header_value(head, "Content-Type"), header_value(get, "Content-Type"));
    EXPECT_EQ(header_value(head, "Location"), header_value(get, "Location"));
    EXPECT_EQ(body_of(head), "");
  }
  EXPECT_EQ(status_of(Send("HEAD", "/user", "")), 302u);
}

}  // namespace
}  // namespace bad_input_test
