// Requests whose head or framing is wrong: each gets its error answer, the connection is
// closed, and nothing that follows on it is ever answered.
#include <gtest/gtest.h>

#include "platform/http/server.hpp"
#include "tests/integration/bad_input/environment.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"

namespace bad_input_test {
namespace {

using namespace test_support;
using StatusList = std::vector<unsigned>;

// A well-formed request that would be answered 200, as smuggled or pipelined cargo.
const std::string kInnocent = "GET /static/app.css HTTP/1.1\r\nHost: x\r\n\r\n";

// Sends the request, then the innocent one on the same connection; the answers until the
// server closes.
std::string ThenInnocent(const std::string& request) {
  raw_connection wire(Portal().port());
  wire.send(request + kInnocent);
  auto answers = wire.read();
  EXPECT_TRUE(wire.closed());
  return answers;
}

TEST(Framing, TheInnocentRequestAloneIsAnswered) {
  auto answers = raw_exchange(
      Portal().port(),
      kInnocent + "GET /static/app.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(statuses(answers), (StatusList{200, 200}));
}

TEST(Framing, AHeadOverTheLimitIs431AndClosed) {
  for (std::size_t size : {kHeaderLimit + 1, kHeaderLimit * 2}) {
    SCOPED_TRACE(size);
    std::string request = "GET / HTTP/1.1\r\nHost: x\r\nX-Fill: " + std::string(size, 'a') + "\r\n\r\n";
    EXPECT_EQ(statuses(ThenInnocent(request)), StatusList{431});
  }
  // Many small fields add up as well.
  std::string request = "GET / HTTP/1.1\r\nHost: x\r\n";
  while (request.size() <= kHeaderLimit) request += "X-A: b\r\n";
  EXPECT_EQ(statuses(ThenInnocent(request + "\r\n")), StatusList{431});
}

TEST(Framing, ADeclaredLengthOverTheCapIs413AndClosed) {
  const auto cap = platform::http::server_options{}.body_limit;
  for (const char* target : {"/workflow/save", "/search", "/static/app.css"}) {
    SCOPED_TRACE(target);
    std::string request = std::string("POST ") + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                          std::to_string(cap + 1) + "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";
    EXPECT_EQ(statuses(ThenInnocent(request)), StatusList{413});
  }
}

TEST(Framing, AChunkedBodyGrowingOverTheCapIs413) {
  const auto cap = platform::http::server_options{}.body_limit;
  raw_connection wire(Portal().port());
  wire.send(
      "POST /workflow/save HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
  const std::string chunk = "100000\r\n" + std::string(0x100000, 'a') + "\r\n";
  std::string answers;
  // Sends until the server answers; it must do so before twice the cap has gone by.
  for (std::size_t sent = 0; answers.empty() && sent < 2 * cap && wire.send(chunk);
       sent += 0x100000) {
    answers = wire.read(std::chrono::milliseconds(0));
  }
  answers += wire.read();
  EXPECT_EQ(statuses(answers), StatusList{413});
  EXPECT_TRUE(wire.closed());
}

TEST(Framing, AMalformedRequestLineIs400AndClosed) {
  const std::vector<std::string> lines = {
      "GET\r\n",
      "GET /\r\n",
      "GET / HTTP/1.1 extra\r\n",
      "GET / HTTX/1.1\r\n",
      "GET / HTTP/x.y\r\n",
      "G(T / HTTP/1.1\r\n",
      "GET /a b HTTP/1.1\r\n",
      "GET /\x7f HTTP/1.1\r\n",
      " GET / HTTP/1.1\r\n",
      "GET / HTTP/1.1\n\r\n",
      std::string("GET /\0 HTTP/1.1\r\n", 18),
      "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n",  // a TLS hello on the plain port
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_EQ(statuses(ThenInnocent(line + "Host: x\r\n\r\n")), StatusList{400});
  }
}

TEST(Framing, AmbiguousBodyLengthsAre400AndTheHiddenRequestIsNeverAnswered) {
  // The first request's body, read by its declared length, would be the innocent request;
  // read as chunked, the innocent request would follow an empty body.
  const std::string chunked_empty = "0\r\n\r\n";
  const std::string length = std::to_string(chunked_empty.size() + kInnocent.size());
  const std::vector<std::string> heads = {
      "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n",
      "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n",
      "Content-Length: 5\r\nContent-Length: " + length + "\r\n",
      "Content-Length: " + length + "\r\nContent-Length: 5\r\n",
      "Content-Length: 5, " + length + "\r\n",
      "Content-Length: +5\r\n",
      "Content-Length: -5\r\n",
      "Content-Length: 0x5\r\n",
      "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n",
  };
  for (const auto& head : heads) {
    SCOPED_TRACE(head);
    auto answers = ThenInnocent("POST /workflow/save HTTP/1.1\r\nHost: x\r\n" + head + "\r\n" + chunked_empty);
    EXPECT_EQ(statuses(answers), StatusList{400});
  }
  // A coding the server does not read: 501, and nothing after it is read either.
  for (const std::string head : {"Transfer-Encoding: chunked, identity\r\n", "Transfer-Encoding: xchunked\r\n"}) {
    SCOPED_TRACE(head);
    auto answers = ThenInnocent("POST /workflow/save HTTP/1.1\r\nHost: x\r\n" + head + "\r\n" + chunked_empty);
    EXPECT_EQ(statuses(answers), StatusList{501});
  }
}

}  // namespace
}  // namespace bad_input_test
