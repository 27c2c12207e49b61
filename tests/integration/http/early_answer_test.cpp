// Answers given from the request head before the body is read (answer_before_body): when they go
// out, what becomes of the unread body, and which requests reach the hook at all.
#include "loopback.hpp"

#include "platform/http/server.hpp"
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

#include <boost/beast/http/field.hpp>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace http_test;
namespace fs = std::filesystem;
namespace bhttp = boost::beast::http;
using platform::http::droppable_body;
using platform::http::server_request;
using platform::http::server_response;

// Must stay above droppable_body + 1 and the 900000 bytes of the multipart row: over this limit
// the server answers 413 without asking the hook, and those rows expect the hook's 404.
constexpr std::size_t body_limit = 1024 * 1024;

// GoogleTest builds a new fixture for each test, so both counters start at zero and each test
// talks to a server of its own.
class early_answer_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's spool
    // directory, which matters because TearDown deletes the whole of it.
    spool_dir = fs::temp_directory_path() / ("http-early-answer-test-" + std::to_string(::getpid()));
    fs::create_directories(spool_dir);
    platform::http::server_options options;
    options.address = "127.0.0.1";
    // Port 0 lets the kernel pick a free port; connect() asks the server for the real one, so it
    // works only after listen().
    options.port = 0;
    options.threads = 2;
    options.body_limit = body_limit;
    options.multipart_limit = body_limit;
    options.spool_directory = spool_dir;
    // The hook returns just a number, and the page for it is made here. The status is repeated in
    // the body, so a 404 reads "<title>error 404</title>" and a test can check both.
    options.error_response = [](unsigned status) {
      server_response res;
      res.status = status;
      res.body = "<title>error " + std::to_string(status) + "</title>";
      return res;
    };
    // /nowhere has no route, BREW is no method; /throw fails in the hook itself.
    options.answer_before_body = [this](const bhttp::request_header<>& head) -> unsigned {
      // Counted before anything can throw, so a call that fails still counts: the /throw row
      // expects 1.
      ++asked;
      if (head.target().starts_with("/throw")) throw std::runtime_error("boom before the body");
      // Tested before the target, so BREW /echo gets 405 although /echo would be let through. The
      // method is compared as text because Beast has no verb value for BREW.
      if (head.method_string() == "BREW") return 405;
      return head.target() == "/nowhere" ? 404 : 0;
    };
    server = std::make_unique<platform::http::server>(
        options, [this](server_request& req) -> boost::asio::awaitable<server_response> {
          ++handled;
          server_response res;
          // The body tells which way the upload went: "spooled" for a file, "echo:abc" for three
          // bytes held in memory, and a bare "echo:" for none.
          res.body = req.body_file ? "spooled" : "echo:" + req.body;
          co_return res;
        });
    std::string error;
    ASSERT_TRUE(server->listen(error)) << error;
    server->start();
  }
  void TearDown() override {
    // The server goes first: its callbacks use this fixture, and its spool files live in the
    // directory removed next.
    server.reset();
    fs::remove_all(spool_dir);
  }

  raw_socket connect() { return raw_socket::connect(server->port()); }
  bool spool_is_empty() const { return fs::is_empty(spool_dir); }

  fs::path spool_dir;
  // Atomic because the server's threads count while the test thread reads. Both counters rise
  // before the answer is sent, so a test that has read an answer sees its request counted.
  std::atomic<int> asked{0};
  std::atomic<int> handled{0};
  std::unique_ptr<platform::http::server> server;
};

// Only the head is sent: the answer comes all the same, and then the server closes, for every
// body it would have to wait for or could not drop. No 100 Continue precedes the answer.
TEST_F(early_answer_test, the_answer_comes_before_the_body_and_the_connection_then_closes) {
  struct row {
    const char* name;
    std::string head;
  };
  // One byte more than may be dropped; the next test covers droppable_body itself, so the two pin
  // the limit from both sides.
  const std::string over = std::to_string(droppable_body + 1);
  const std::vector<row> rows = {
      {"length over the droppable size", "POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: " + over + "\r\n\r\n"},
      {"multipart upload", "POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                           "Content-Length: 900000\r\n\r\n"},
      {"chunked", "POST /nowhere HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"},
      {"waits for 100 Continue", "POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"},
      {"HTTP/1.0", "POST /nowhere HTTP/1.0\r\nContent-Length: 4\r\n\r\n"},
      {"Connection: close", "POST /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 4\r\n\r\n"},
      {"unknown method", "BREW /pot HTTP/1.1\r\nHost: x\r\nContent-Length: " + over + "\r\n\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = connect();
    ASSERT_TRUE(s.send(r.head));
    // No body is ever sent, so a server that waited for one would let this read time out and
    // return nullopt.
    auto answer = s.read_message();
    ASSERT_TRUE(answer);
    const unsigned status = r.head.starts_with("BREW") ? 405 : 404;
    EXPECT_EQ(status_of(*answer), status) << *answer;
    EXPECT_EQ(body_of(*answer), "<title>error " + std::to_string(status) + "</title>");
    // An HTTP/1.0 answer says nothing: there, closing is the default.
    const bool http10 = r.head.find("HTTP/1.0") != std::string::npos;
    EXPECT_EQ(header_value(*answer, "Connection"), http10 ? "" : "close");
    // nullopt means still open after the timeout. An empty string means closed with nothing after
    // the answer, so neither a late 100 Continue nor a second answer slipped out.
    auto rest = s.read_until_closed();
    ASSERT_TRUE(rest) << "the connection stayed open";
    EXPECT_EQ(*rest, "");
    EXPECT_TRUE(spool_is_empty());
  }
  EXPECT_EQ(handled, 0);
}

// A body of known length up to droppable_body is read and dropped after the answer: the
// request after it is answered as if the body had never been there. The body looks like a
// request of its own, which must never be answered; a HEAD answer brings no page along.
TEST_F(early_answer_test, a_short_body_is_dropped_and_the_connection_goes_on) {
  // A complete request: taken for one, it would be answered "echo:hidden" ahead of "echo:next" and
  // raise handled.
  const std::string hidden = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nhidden";
  // Size 1 gives "x", and hidden.size() + 1 gives the whole hidden request and one "x". The
  // comparison comes first so that the unsigned subtraction cannot wrap.
  const auto body_of_size = [&](std::size_t n) {
    return n < hidden.size() ? std::string(n, 'x') : hidden + std::string(n - hidden.size(), 'x');
  };
  const std::string next = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nnext";
  for (const std::string method : {"POST", "HEAD"}) {
    for (const std::size_t size : {std::size_t{1}, hidden.size() + 1, droppable_body}) {
      // The body either follows once the answer has been read, or goes out in one send with the
      // head and the next request, so the server may already hold bytes of all three.
      for (const bool separately : {true, false}) {
        SCOPED_TRACE(method + " " + std::to_string(size) + (separately ? " after the answer" : " at once"));
        const std::string head =
            method + " /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
        auto s = connect();
        ASSERT_TRUE(s.send(separately ? head : head + body_of_size(size) + next));
        // A HEAD answer may announce a length with no body behind it; without the flag the read
        // would wait for that body or take bytes of the next answer for it.
        auto answer = s.read_message(5s, method == "HEAD");
        ASSERT_TRUE(answer);
        EXPECT_EQ(status_of(*answer), 404u);
        EXPECT_EQ(header_value(*answer, "Connection"), "");
        if (separately) {
          ASSERT_TRUE(s.send(body_of_size(size) + next));
        }
        auto after = s.read_message();
        ASSERT_TRUE(after);
        EXPECT_EQ(body_of(*after), "echo:next");
        // Ending the client's side lets the server close, so the read below can show that nothing
        // beyond the two answers was sent.
        s.shutdown_write();
        EXPECT_EQ(s.read_until_closed().value_or("not closed"), "");
      }
    }
  }
  // Two methods, three sizes and two ways of sending make 12 connections, each with one handled
  // request: the "next" one.
  EXPECT_EQ(handled, 2 * 3 * 2);
}

// What the server refuses by itself comes first; requests without a body and those the hook
// lets through are served as always.
TEST_F(early_answer_test, the_server_checks_come_first_and_a_zero_reads_the_body) {
  std::mutex mutex;
  std::vector<std::string> critical;
  // Lines may come from the server's threads, hence the mutex. Only those marked [C] are kept, so
  // other log output does not disturb the count below.
  platform::log::set_capture([&](platform::log::stream, std::string_view line) {
    std::lock_guard lock(mutex);
    if (line.find("[C]") != std::string_view::npos) critical.emplace_back(line);
  });
  struct row {
    std::string request;
    unsigned status;
    int asked;  // whether the hook saw the request
    std::string body;
  };
  // The first two rows name /nowhere, which the hook would answer with 404; their 200 shows that a
  // request without a body goes straight to the handler. The multipart row has only three bytes
  // and is still spooled, so the content type decides that, not the size.
  const std::vector<row> rows = {
      {"GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 200, 0, "echo:"},
      {"POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 200, 0, "echo:"},
      {"POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body_limit + 1) + "\r\n\r\n", 413, 0,
       "<title>error 413</title>"},
      {"POST /nowhere HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 400, 0, "<title>error 400</title>"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 200, 1, "echo:abc"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 200, 1,
       "echo:abc"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 3\r\n\r\nabc",
       200, 1, "spooled"},
      {"BREW /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 405, 1, "<title>error 405</title>"},
      {"POST /throw?secret=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 500, 1, "<title>error 500</title>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.request.substr(0, r.request.find("\r\n")));
    // The counter runs on across the rows, so each row compares the difference.
    const int asked_before = asked;
    auto s = connect();
    ASSERT_TRUE(s.send(r.request));
    auto answer = s.read_message();
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), r.status);
    EXPECT_EQ(body_of(*answer), r.body);
    EXPECT_EQ(asked - asked_before, r.asked);
  }
  platform::log::set_capture({});
  std::lock_guard lock(mutex);
  ASSERT_EQ(critical.size(), 1u);
  // The colon right after /throw matters: had the query been logged, "?secret=1" would stand
  // between them and the text would not be found.
  EXPECT_NE(critical[0].find("answer_before_body failed for POST /throw: boom before the body"), std::string::npos)
      << critical[0];
}

TEST_F(early_answer_test, continue_is_sent_only_when_the_body_is_wanted) {
  // Starts with a space because it is appended directly to the method and target.
  const std::string expect = " HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n";
  auto refused = connect();
  ASSERT_TRUE(refused.send("POST /nowhere" + expect));
  // The first message must already be the 404; a 100 Continue sent before it would be read here
  // instead.
  auto first = refused.read_message();
  ASSERT_TRUE(first);
  EXPECT_EQ(status_of(*first), 404u);
  EXPECT_EQ(refused.read_until_closed().value_or("not closed"), "");

  auto wanted = connect();
  ASSERT_TRUE(wanted.send("POST /echo" + expect));
  auto interim = wanted.read_message();
  ASSERT_TRUE(interim);
  EXPECT_EQ(status_of(*interim), 100u);
  // The body goes out only after the 100 has been read, as a client that waits for it would do.
  ASSERT_TRUE(wanted.send("data"));
  auto answer = wanted.read_message();
  ASSERT_TRUE(answer);
  EXPECT_EQ(body_of(*answer), "echo:data");
}

}  // namespace
