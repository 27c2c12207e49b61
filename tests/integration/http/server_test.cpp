// The HTTP server over loopback sockets: framing, limits, spooling, timeouts, failures, answers
// before the body.
#include "platform/http/server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/beast/http/field.hpp>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/log.hpp"
#include "tests/support/created_files.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"

namespace {

using namespace test_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace bhttp = boost::beast::http;
using platform::http::droppable_body;
using platform::http::server_request;
using platform::http::server_response;

// What the handler saw of a spooled upload.
struct spool_record {
  // The handler fills the record on a server thread while the test reads it on its own, so both
  // take this mutex.
  std::mutex mutex;
  fs::path path;
  bool existed = false;
  std::uintmax_t size = 0;
};

// The page names its status, so a test can tell from the body that this function made the error
// answer and not the server's built-in text.
server_response custom_error(unsigned status) {
  server_response res;
  res.status = status;
  res.headers.set(bhttp::field::content_type, "text/html; charset=utf-8");
  res.body = "<title>error " + std::to_string(status) + "</title>";
  return res;
}

class server_test : public ::testing::Test {
 protected:
  void SetUp() override {
    spool_dir = fs::temp_directory_path() / ("http-server-test-" + std::to_string(::getpid()));
    fs::create_directories(spool_dir);
    static_file = spool_dir / "static.txt";
    std::ofstream(static_file) << "static file content";
    big_file = spool_dir / "big.bin";
    big_content.resize(3 * 1024 * 1024 + 7);
    // The letters repeat every 23 bytes. No power of two is a multiple of 23, so a block sent
    // twice, left out or shifted by a power-of-two size shows up as a mismatch.
    for (std::size_t i = 0; i < big_content.size(); ++i) big_content[i] = static_cast<char>('a' + i % 23);
    std::ofstream(big_file, std::ios::binary) << big_content;
    shared_big = std::make_shared<const std::string>(big_content);
    shared_big_file = platform::http::memory_file::create(*shared_big);
  }
  void TearDown() override {
    // The server goes first, because its handler captures this fixture and reads files from the
    // directory removed next.
    server.reset();
    fs::remove_all(spool_dir);
  }

  // The small limits most tests run with.
  static platform::http::server_options small_limits() {
    // The gap between the two body limits matters: a body of 5000 bytes is over 1024 and under
    // 8192, so it gets through as multipart and in no other form.
    platform::http::server_options options;
    options.header_limit = 4096;
    options.body_limit = 1024;
    options.multipart_limit = 8192;
    return options;
  }

  // Address, port, thread count and spool directory are overwritten whatever the caller passed;
  // limits and timeouts are kept, and an error_response is replaced only when unset. Port 0 means
  // the real port is known only after listen, through port().
  void start(platform::http::server_options options = small_limits()) {
    options.address = "127.0.0.1";
    options.port = 0;
    options.threads = 2;
    options.spool_directory = spool_dir;
    if (!options.error_response) options.error_response = custom_error;
    server = std::make_unique<platform::http::server>(options, [this](server_request& req) { return handle(req); });
    std::string error;
    ASSERT_TRUE(server->listen(error)) << error;
    server->start();
  }

  boost::asio::awaitable<server_response> handle(server_request& req) {
    ++handled;
    const auto full_target = req.head.target();
    const std::string target(full_target.substr(0, full_target.find('?')));
    if (target == "/throw") throw std::runtime_error("boom in handler");
    server_response res;
    res.headers.set("X-Method", std::string(req.head.method_string()));
    if (target == "/file" || target == "/big" || target == "/missing") {
      res.file = target == "/file" ? static_file : target == "/big" ? big_file : spool_dir / "missing";
      co_return res;
    }
    if (target == "/large") {
      // More than the socket's buffers hold, so it cannot go out in one write.
      res.body.reserve(8 * big_content.size());
      for (int i = 0; i < 8; ++i) res.body += big_content;
      co_return res;
    }
    if (target == "/sized") {
      // The first n bytes of the big content, n from the query, in a string of this answer's own.
      const std::size_t n = std::stoul(std::string(full_target.substr(full_target.find('?') + 1)));
      res.body = big_content.substr(0, n);
      co_return res;
    }
    if (target == "/memory-file") {
      // The same bytes as text and as a memory file: what the socket does not take at once
      // follows from the file.
      res.shared_body = shared_big;
      res.shared_file = shared_big_file;
      co_return res;
    }
    if (target == "/shared") {
      res.shared_body = shared_text;
      res.body = "ignored";
      co_return res;
    }
    if (target == "/close") res.close = true;
    if (target == "/split") res.headers.set("X-Split", "a\r\nInjected: 1");
    if (target == "/bad-status") res.status = 42;
    if (req.body_file) {
      std::lock_guard lock(spooled.mutex);
      spooled.path = *req.body_file;
      spooled.existed = fs::exists(*req.body_file);
      spooled.size = spooled.existed ? fs::file_size(*req.body_file) : 0;
      res.body = "spooled";
    } else {
      res.body = "echo:" + req.body;
    }
    co_return res;
  }

  unsigned short port() const { return server->port(); }

  // Sends raw bytes on a new connection; returns the answer and whether the server then closed.
  std::pair<std::string, bool> exchange_and_close(const std::string& bytes) {
    raw_connection s(port());
    EXPECT_TRUE(s.send(bytes));
    auto answer = s.read_message();
    s.read(5s);
    return {answer.value_or(""), s.closed()};
  }

  fs::path spool_dir;
  fs::path static_file;
  fs::path big_file;
  std::string big_content;
  // Handed to the server by pointer, so every answer to /shared uses this one string; a test
  // checks afterwards that it is unchanged.
  std::shared_ptr<const std::string> shared_text = std::make_shared<const std::string>("shared text");
  std::shared_ptr<const std::string> shared_big;
  std::shared_ptr<const platform::http::memory_file> shared_big_file;
  spool_record spooled;
  // Atomic because the server runs two threads and the test reads it from a third.
  std::atomic<int> handled{0};
  // Declared last and so destroyed first, before the strings, files and record the handler uses.
  std::unique_ptr<platform::http::server> server;
};

TEST_F(server_test, keeps_the_connection_alive_and_answers_pipelined_requests) {
  start();
  raw_connection s(port());
  ASSERT_TRUE(s.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto first = s.read_message();
  ASSERT_TRUE(first);
  EXPECT_EQ(status_of(*first), 200u);
  EXPECT_EQ(body_of(*first), "echo:");
  // Two requests in one write: both are answered, in order, on the same connection.
  ASSERT_TRUE(s.send("POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                     "GET /c HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto second = s.read_message();
  auto third = s.read_message();
  ASSERT_TRUE(second && third);
  EXPECT_EQ(body_of(*second), "echo:abc");
  EXPECT_EQ(header_value(*second, "X-Method"), "POST");
  EXPECT_EQ(header_value(*third, "X-Method"), "GET");
}

TEST_F(server_test, head_answers_carry_the_length_but_no_body) {
  start();
  raw_connection s(port());
  for (const std::string target : {"/plain", "/file"}) {
    ASSERT_TRUE(s.send("HEAD " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    auto head = s.read_message(5s, true);
    ASSERT_TRUE(head) << target;
    EXPECT_EQ(status_of(*head), 200u);
    EXPECT_EQ(header_value(*head, "Content-Length"), target == "/file" ? "19" : "5") << target;
  }
  // Had a body followed either head, it would show up in front of this answer.
  ASSERT_TRUE(s.send("GET /file HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto get = s.read_message();
  ASSERT_TRUE(get);
  EXPECT_EQ(status_of(*get), 200u);
  EXPECT_EQ(body_of(*get), "static file content");
}

TEST_F(server_test, streams_files_small_and_large_on_one_connection) {
  start();
  raw_connection s(port());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.send("GET /big HTTP/1.1\r\nHost: x\r\n\r\nGET /file HTTP/1.1\r\nHost: x\r\n\r\n"));
    auto big = s.read_message(10s);
    auto small = s.read_message();
    ASSERT_TRUE(big && small);
    EXPECT_EQ(header_value(*big, "Content-Length"), std::to_string(big_content.size()));
    EXPECT_TRUE(body_of(*big) == big_content);
    EXPECT_EQ(body_of(*small), "static file content");
  }
  ASSERT_TRUE(s.send("HEAD /big HTTP/1.1\r\nHost: x\r\n\r\nGET /missing HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto head = s.read_message(5s, true);
  auto missing = s.read_message();
  ASSERT_TRUE(head && missing);
  EXPECT_EQ(header_value(*head, "Content-Length"), std::to_string(big_content.size()));
  EXPECT_EQ(status_of(*missing), 404u);
  EXPECT_EQ(body_of(*missing), "<title>error 404</title>");
}

// An answer larger than the socket takes at once goes out whole, and the next one after it.
TEST_F(server_test, answers_in_memory_large_and_shared_go_out_whole_and_in_order) {
  start();
  raw_connection s(port());
  ASSERT_TRUE(s.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\nGET /shared HTTP/1.1\r\nHost: x\r\n\r\n"
                     "HEAD /shared HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto large = s.read_message(10s);
  auto shared = s.read_message();
  auto head = s.read_message(5s, true);
  ASSERT_TRUE(large && shared && head);
  ASSERT_EQ(header_value(*large, "Content-Length"), std::to_string(8 * big_content.size()));
  const auto body = body_of(*large);
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_TRUE(body.substr(i * big_content.size(), big_content.size()) == big_content) << i;
  EXPECT_EQ(body_of(*shared), "shared text");
  EXPECT_EQ(header_value(*head, "Content-Length"), "11");
  EXPECT_EQ(*shared_text, "shared text");
}

// A body sent from a memory file, more than the socket takes at once: whole, as its text, and
// in order with what comes after it; HEAD gets its length only.
TEST_F(server_test, answers_from_memory_files_go_out_whole_and_in_order) {
  ASSERT_TRUE(shared_big_file);
  start();
  raw_connection s(port());
  ASSERT_TRUE(s.send("GET /memory-file HTTP/1.1\r\nHost: x\r\n\r\nGET /memory-file HTTP/1.1\r\nHost: x\r\n\r\n"
                     "HEAD /memory-file HTTP/1.1\r\nHost: x\r\n\r\nGET /shared HTTP/1.1\r\nHost: x\r\n\r\n"));
  for (int round = 0; round < 2; ++round) {
    auto answer = s.read_message(10s);
    ASSERT_TRUE(answer) << round;
    EXPECT_EQ(status_of(*answer), 200u);
    EXPECT_EQ(header_value(*answer, "Content-Length"), std::to_string(big_content.size()));
    EXPECT_TRUE(body_of(*answer) == big_content) << round;
  }
  auto head = s.read_message(5s, true);
  auto shared = s.read_message();
  ASSERT_TRUE(head && shared);
  EXPECT_EQ(header_value(*head, "Content-Length"), std::to_string(big_content.size()));
  EXPECT_EQ(body_of(*head), "");
  EXPECT_EQ(body_of(*shared), "shared text");
}

TEST_F(server_test, too_large_headers_get_431_and_close) {
  start();
  // The padding alone, 5000 bytes, is over the header limit of 4096.
  auto [answer, closed] =
      exchange_and_close("GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(5000, 'a') + "\r\n\r\n");
  EXPECT_EQ(status_of(answer), 431u);
  EXPECT_EQ(body_of(answer), "<title>error 431</title>");
  EXPECT_TRUE(closed);
}

// The limit is on the whole head, however it arrives: in two pieces, each under the limit, the
// first read (and what it completes taken in) before the second is sent. The pieces end either
// after whole fields or inside one long line.
TEST_F(server_test, a_head_over_the_limit_in_two_pieces_gets_431) {
  start();
  std::string fields;
  while (fields.size() < 3000) fields += "X-A: b\r\n";
  const std::string line_start = "X-Long: " + std::string(4000, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {fields, fields + "\r\n"},
      {line_start, std::string(1000, 'a') + "\r\n\r\n"},
  };
  for (const auto& [first, second] : cases) {
    raw_connection s(port());
    ASSERT_TRUE(s.send("GET / HTTP/1.1\r\nHost: x\r\n" + first));
    std::this_thread::sleep_for(100ms);
    s.send(second);
    auto answer = s.read_message();
    EXPECT_EQ(status_of(answer.value_or("")), 431u) << first.substr(0, 8);
    s.read(5s);
    EXPECT_TRUE(s.closed());
  }
}

TEST_F(server_test, bodies_over_their_cap_get_413) {
  start();
  const std::string multipart = "Content-Type: multipart/form-data; boundary=xyz\r\n";
  struct row {
    const char* name;
    std::string request;
  };
  // The first and last rows are one byte over their limit, 1025 against 1024 and 8193 against
  // 8192. The chunked row announces no total: its first chunk, hex 400, is 1024 bytes and fills
  // the limit exactly, and the 16 bytes of the second go over it.
  const std::vector<row> rows = {
      {"length over body limit", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1025\r\n\r\n" + std::string(1025, 'a')},
      {"chunked over body limit",
       "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + std::string(1024, 'a') +
           "\r\n10\r\n" + std::string(16, 'b') + "\r\n0\r\n\r\n"},
      {"multipart over its limit",
       "POST / HTTP/1.1\r\nHost: x\r\n" + multipart + "Content-Length: 8193\r\n\r\n" + std::string(8193, 'a')},
  };
  for (const auto& r : rows) {
    auto [answer, closed] = exchange_and_close(r.request);
    EXPECT_EQ(status_of(answer), 413u) << r.name;
    EXPECT_TRUE(closed) << r.name;
  }
}

TEST_F(server_test, multipart_bodies_are_spooled_to_a_file_removed_afterwards) {
  start();
  const std::string body(5000, 'm');  // over body_limit, under multipart_limit
  raw_connection s(port());
  ASSERT_TRUE(s.send("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=xyz\r\n"
                     "Content-Length: 5000\r\n\r\n" + body));
  auto answer = s.read_message();
  ASSERT_TRUE(answer);
  EXPECT_EQ(status_of(*answer), 200u);
  EXPECT_EQ(body_of(*answer), "spooled");
  std::lock_guard lock(spooled.mutex);
  EXPECT_TRUE(spooled.existed);
  EXPECT_EQ(spooled.size, 5000u);
  EXPECT_EQ(spooled.path.parent_path(), spool_dir);
  bool removed = false;
  for (int i = 0; i < 200 && !removed; ++i) {
    removed = !fs::exists(spooled.path);
    if (!removed) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(removed);
}

TEST_F(server_test, malformed_and_ambiguous_requests_get_400_and_close) {
  start();
  struct row {
    const char* name;
    std::string request;
  };
  // Most rows leave doubt about where the body ends, and a wrong guess would make the server read
  // body bytes as the next request. Length and chunked are tried in both orders, as a parser may
  // treat the later field differently. The body there, a last chunk of 5 bytes, fits both
  // readings, and the request must be refused all the same.
  const std::vector<row> rows = {
      {"bad request line", "GARBAGE\r\n\r\n"},
      {"length and chunked", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "0\r\n\r\n"},
      {"chunked and length", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"
                             "0\r\n\r\n"},
      {"two different lengths", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"},
      {"length not a number", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3x\r\n\r\nabc"},
      {"chunked twice", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n"},
      {"space before the colon", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length : 3\r\n\r\nabc"},
      {"bad chunk size", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
  };
  for (const auto& r : rows) {
    auto [answer, closed] = exchange_and_close(r.request);
    EXPECT_EQ(status_of(answer), 400u) << r.name;
    EXPECT_EQ(body_of(answer), "<title>error 400</title>") << r.name;
    EXPECT_TRUE(closed) << r.name;
  }
}

// The rows of HTTP conformance the server keeps by itself: one Host, codings it reads, and a
// Date on every answer.
TEST_F(server_test, hosts_codings_and_dates) {
  start();
  struct row {
    const char* name;
    std::string request;
    unsigned status;
    bool closed;
  };
  const std::vector<row> rows = {
      {"no host", "GET / HTTP/1.1\r\n\r\n", 400, true},
      {"two hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, true},
      {"two hosts in HTTP/1.0", "GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400, true},
      {"HTTP/1.0 names none", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, false},
      {"gzip", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\nabcd", 501, true},
      {"gzip then chunked", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501,
       true},
      {"HTTP/1.0 chunked", "POST / HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "3\r\nabc\r\n0\r\n\r\n", 200, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    raw_connection s(port());
    ASSERT_TRUE(s.send(r.request));
    auto answer = s.read_message();
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), r.status) << *answer;
    EXPECT_FALSE(header_value(*answer, "Date").empty()) << *answer;
    if (r.closed) {
      EXPECT_EQ(s.read(5s), "");
      EXPECT_TRUE(s.closed());
    } else {
      ASSERT_TRUE(s.send(r.request));
      auto again = s.read_message();
      ASSERT_TRUE(again) << "closed after the first answer";
      EXPECT_EQ(status_of(*again), r.status);
    }
  }
}

TEST_F(server_test, the_default_error_answer_is_short_plain_text) {
  // The server is built by hand because start() would fill in custom_error, and this test needs
  // error_response left unset.
  platform::http::server_options defaults;
  defaults.address = "127.0.0.1";
  defaults.port = 0;
  defaults.threads = 1;
  server = std::make_unique<platform::http::server>(
      defaults, [](server_request&) -> boost::asio::awaitable<server_response> { co_return server_response{}; });
  std::string error;
  ASSERT_TRUE(server->listen(error)) << error;
  server->start();
  auto [answer, closed] = exchange_and_close("GARBAGE\r\n\r\n");
  EXPECT_EQ(status_of(answer), 400u);
  EXPECT_EQ(header_value(answer, "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(body_of(answer), "400 Bad Request\n");
}

TEST_F(server_test, a_handler_exception_gets_500_and_one_critical_line_and_serving_goes_on) {
  std::mutex mutex;
  std::vector<std::string> lines;
  platform::log::set_capture([&](platform::log::stream, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  start();
  raw_connection s(port());
  ASSERT_TRUE(s.send("GET /throw?secret=1 HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto failed = s.read_message();
  ASSERT_TRUE(s.send("GET /after HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto after = s.read_message();
  platform::log::set_capture({});
  ASSERT_TRUE(failed && after);
  EXPECT_EQ(status_of(*failed), 500u);
  EXPECT_EQ(body_of(*failed), "<title>error 500</title>");
  EXPECT_EQ(status_of(*after), 200u);
  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[C]"), std::string::npos);
  EXPECT_NE(lines[0].find("boom in handler"), std::string::npos);
  EXPECT_EQ(lines[0].find("secret"), std::string::npos);
}

TEST_F(server_test, handler_mistakes_cannot_break_the_framing) {
  start();
  raw_connection s(port());
  ASSERT_TRUE(s.send("GET /split HTTP/1.1\r\nHost: x\r\n\r\nGET /bad-status HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto split = s.read_message();
  auto bad = s.read_message();
  ASSERT_TRUE(split && bad);
  EXPECT_EQ(split->find("\r\nInjected:"), std::string::npos) << *split;
  EXPECT_EQ(header_value(*split, "X-Split"), "a  Injected: 1");
  EXPECT_EQ(status_of(*bad), 500u);
}

TEST_F(server_test, a_close_answer_ends_the_connection) {
  start();
  // The request itself does not ask for a close, so the header and the closing both come from the
  // handler's close flag.
  auto [answer, closed] = exchange_and_close("GET /close HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(status_of(answer), 200u);
  EXPECT_EQ(header_value(answer, "Connection"), "close");
  EXPECT_TRUE(closed);
}

// A request waiting for 100 Continue gets it, then the answer to the body it sends after it.
void expect_continue_then_echo(unsigned short port, const std::string& target) {
  raw_connection s(port);
  ASSERT_TRUE(s.send("POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
  auto interim = s.read_message();
  ASSERT_TRUE(interim);
  EXPECT_EQ(status_of(*interim), 100u);
  ASSERT_TRUE(s.send("data"));
  auto answer = s.read_message();
  ASSERT_TRUE(answer);
  EXPECT_EQ(body_of(*answer), "echo:data");
}

TEST_F(server_test, expect_continue_gets_an_interim_answer_before_the_body) {
  start();
  expect_continue_then_echo(port(), "/");
}

TEST_F(server_test, a_slow_header_is_cut_off_while_others_are_served) {
  auto options = small_limits();
  options.header_timeout = 400ms;
  start(options);
  raw_connection slow(port());
  const std::string head = "GET /slow HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(40, 'p') + "\r\n\r\n";
  bool cut_off = false;
  int served = 0;
  // One byte per 50 ms would take over 3 s for the whole head.
  for (std::size_t i = 0; i < head.size() && !cut_off; ++i) {
    cut_off = !slow.send(head.substr(i, 1));
    if (i % 4 == 0) {
      auto [answer, closed] = exchange_and_close("GET /fast HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
      served += status_of(answer) == 200u ? 1 : 0;
    }
    std::this_thread::sleep_for(50ms);
  }
  // The server closed the slow connection without answering it.
  const auto rest = slow.read(2s);
  EXPECT_TRUE(cut_off || (slow.closed() && rest.empty()));
  EXPECT_GE(served, 2);
}

TEST_F(server_test, an_idle_keep_alive_connection_is_closed) {
  auto options = small_limits();
  options.idle_timeout = 300ms;
  start(options);
  raw_connection s(port());
  ASSERT_TRUE(s.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(s.read_message());
  EXPECT_EQ(s.read(3s), "");
  EXPECT_TRUE(s.closed());
}

// The write timeout counts from the last byte the client took: one that reads slowly gets the
// whole answer however long it takes, one that stops reading is let go.
TEST_F(server_test, the_write_timeout_lets_go_of_a_client_that_stops_reading_only) {
  auto options = small_limits();
  options.write_timeout = 400ms;
  start(options);
  const std::string request = "GET /large HTTP/1.1\r\nHost: x\r\n\r\n";
  const int stopped = sent_request(port(), request);
  const int slow = sent_request(port(), request);
  ASSERT_GE(stopped, 0);
  ASSERT_GE(slow, 0);
  std::size_t received = 0;
  const auto started = std::chrono::steady_clock::now();
  std::vector<char> chunk(512 * 1024);
  // Half a megabyte every 50 ms: the whole answer takes far longer than the timeout.
  for (int reads = 0; reads < 2000 && received < 8 * big_content.size(); ++reads) {
    std::this_thread::sleep_for(50ms);
    const auto n = ::recv(slow, chunk.data(), chunk.size(), 0);
    if (n <= 0) break;
    received += static_cast<std::size_t>(n);
  }
  EXPECT_GT(received, 8 * big_content.size()) << "head and body";
  EXPECT_GT(std::chrono::steady_clock::now() - started, 4 * options.write_timeout);
  EXPECT_EQ(server->open_connections(), 1u) << "the slow one, waiting for its next request";
  ::close(slow);
  ::close(stopped);
}

// Answers of every size through a small window, so that the socket takes part of each at once
// and the rest waits, in memory or spooled: each arrives whole, and the next after it.
TEST_F(server_test, answers_larger_than_the_socket_takes_arrive_whole) {
  start();
  for (std::size_t size : {1000, 70 * 1024, 100 * 1024, 120 * 1024, 400 * 1024, 3 * 1024 * 1024}) {
    SCOPED_TRACE(size);
    const std::string sized = "GET /sized?" + std::to_string(size) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const int fd = sent_request(port(), sized + "GET /shared HTTP/1.1\r\nHost: x\r\n\r\n", true);
    ASSERT_GE(fd, 0);
    auto s = raw_connection::adopt(fd);
    const auto answer = s.read_message(10s);
    const auto next = s.read_message(10s);
    ASSERT_TRUE(answer && next);
    EXPECT_TRUE(body_of(*answer) == big_content.substr(0, size));
    EXPECT_EQ(body_of(*next), "shared text");
  }
}

// A connection holds one answer at most: requests pipelined behind one the client does not
// read are not read, so no answer to them waits in memory.
TEST_F(server_test, pipelined_requests_wait_while_an_answer_is_unwritten) {
  start();
  std::string pipelined;
  for (int i = 0; i < 20; ++i) pipelined += "GET /large HTTP/1.1\r\nHost: x\r\n\r\n";
  const int fd = sent_request(port(), pipelined);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 100 && handled == 0; ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(300ms);  // time enough to take more, if it would
  EXPECT_EQ(handled, 1);
  ::close(fd);
}

// A connection that never sent a request has none to rest from: the header timeout holds it,
// not the idle timeout of a kept-alive one.
TEST_F(server_test, a_connection_that_sends_nothing_is_closed_after_the_header_timeout) {
  auto options = small_limits();
  options.header_timeout = 300ms;
  options.idle_timeout = 60s;
  start(options);
  raw_connection silent(port());
  EXPECT_EQ(silent.read(5s), "");
  EXPECT_TRUE(silent.closed()) << "still open after the header timeout";
}

TEST_F(server_test, listen_fails_with_a_text_when_the_port_is_taken) {
  start();
  platform::http::server_options options;
  options.address = "127.0.0.1";
  // The port the first server holds; that server keeps running, so the second cannot bind it.
  options.port = port();
  platform::http::server second(options, [](server_request&) -> boost::asio::awaitable<server_response> {
    co_return server_response{};
  });
  std::string error;
  EXPECT_FALSE(second.listen(error));
  EXPECT_NE(error.find("address already in use"), std::string::npos) << error;
}

TEST_F(server_test, accepting_survives_running_out_of_descriptors) {
  start();
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, limit.rlim_max);  // raised by listen()

  constexpr int clients = 6;
  std::vector<int> fds;
  for (int i = 0; i < clients; ++i) fds.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  std::size_t open_now = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) open_now += entry.exists() ? 1 : 0;
  // Room for two accepted connections only.
  rlimit tight = limit;
  tight.rlim_cur = open_now + 2;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<raw_connection> sockets;
  for (int fd : fds) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    sockets.push_back(raw_connection::adopt(fd));
  }
  std::this_thread::sleep_for(200ms);  // the server hits the limit meanwhile
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  int answered = 0;
  for (auto& s : sockets) {
    if (!s.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n")) continue;
    auto answer = s.read_message();
    answered += answer && status_of(*answer) == 200u ? 1 : 0;
  }
  EXPECT_EQ(answered, clients);
}

// Answers given from the request head before the body is read (answer_before_body): when they
// go out, what becomes of the unread body, and which requests reach the hook at all.
class early_answer_test : public server_test {
 protected:
  // The limit lies above droppable_body so that a body one byte over that size reaches the hook
  // and is not refused with 413 beforehand.
  static constexpr std::size_t early_body_limit = 1024 * 1024;  // over droppable_body

  // Unlike the base class, this one starts the server here, since the hook must be in the options
  // before the server is built. Tests of this fixture therefore do not call start() themselves.
  void SetUp() override {
    server_test::SetUp();
    auto options = small_limits();
    options.body_limit = options.multipart_limit = early_body_limit;
    // /nowhere has no route, BREW is no method; /hook-throws fails in the hook itself; /limited
    // takes eight bytes of body.
    options.answer_before_body = [this](const bhttp::request_header<>& head) -> platform::http::head_decision {
      // Counted before the throw below, so a failing call of the hook is included.
      ++asked;
      if (head.target().starts_with("/hook-throws")) throw std::runtime_error("boom before the body");
      if (head.method_string() == "BREW") return {custom_error(405)};
      if (head.target() == "/nowhere") return {custom_error(404)};
      // No answer is given, only a limit of 8 for this request in place of the general one; the
      // request goes on to the handler if its body fits.
      if (head.target() == "/limited") return {std::nullopt, 8};
      // An empty decision neither answers nor limits, and the request takes its normal course.
      return {};
    };
    start(options);
  }

  std::atomic<int> asked{0};
};

// Only the head is sent: the answer comes all the same, and then the server closes, for every
// body it would have to wait for or could not drop. No 100 Continue precedes the answer, and
// no spool file is ever made.
TEST_F(early_answer_test, the_answer_comes_before_the_body_and_the_connection_then_closes) {
  struct row {
    const char* name;
    std::string head;
  };
  const std::string over = std::to_string(droppable_body + 1);
  test_support::created_files spool(spool_dir);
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
    raw_connection s(port());
    ASSERT_TRUE(s.send(r.head));
    auto answer = s.read_message();
    ASSERT_TRUE(answer);
    const unsigned status = r.head.starts_with("BREW") ? 405 : 404;
    EXPECT_EQ(status_of(*answer), status) << *answer;
    EXPECT_EQ(body_of(*answer), "<title>error " + std::to_string(status) + "</title>");
    // An HTTP/1.0 answer says nothing: there, closing is the default.
    const bool http10 = r.head.find("HTTP/1.0") != std::string::npos;
    EXPECT_EQ(header_value(*answer, "Connection"), http10 ? "" : "close");
    EXPECT_EQ(s.read(5s), "");
    EXPECT_TRUE(s.closed()) << "the connection stayed open";
    EXPECT_EQ(spool.take(), 0);
  }
  EXPECT_EQ(handled, 0);
  // A spooled upload shows in the watch.
  raw_connection s(port());
  ASSERT_TRUE(s.send("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                     "Content-Length: 3\r\n\r\nabc"));
  auto answer = s.read_message();
  ASSERT_TRUE(answer);
  EXPECT_EQ(body_of(*answer), "spooled");
  EXPECT_EQ(spool.take(), 1);
}

// A body of known length up to droppable_body is read and dropped after the answer: the
// request after it is answered as if the body had never been there. The body looks like a
// request of its own, which must never be answered; a HEAD answer brings no page along.
TEST_F(early_answer_test, a_short_body_is_dropped_and_the_connection_goes_on) {
  const std::string hidden = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nhidden";
  const auto body_of_size = [&](std::size_t n) {
    return n < hidden.size() ? std::string(n, 'x') : hidden + std::string(n - hidden.size(), 'x');
  };
  const std::string next = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nnext";
  for (const std::string method : {"POST", "HEAD"}) {
    for (const std::size_t size : {std::size_t{1}, hidden.size() + 1, droppable_body}) {
      for (const bool separately : {true, false}) {
        SCOPED_TRACE(method + " " + std::to_string(size) + (separately ? " after the answer" : " at once"));
        const std::string head =
            method + " /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
        raw_connection s(port());
        ASSERT_TRUE(s.send(separately ? head : head + body_of_size(size) + next));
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
        s.shutdown_write();
        EXPECT_EQ(s.read(5s), "");
        EXPECT_TRUE(s.closed());
      }
    }
  }
  EXPECT_EQ(handled, 2 * 3 * 2);
}

// What the server refuses by itself comes first; requests without a body and those the hook
// lets through are served as always.
TEST_F(early_answer_test, the_server_checks_come_first_and_a_zero_reads_the_body) {
  std::mutex mutex;
  std::vector<std::string> critical;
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
  const std::vector<row> rows = {
      {"GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 200, 0, "echo:"},
      {"POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 200, 0, "echo:"},
      {"POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(early_body_limit + 1) + "\r\n\r\n", 413, 0,
       "<title>error 413</title>"},
      {"POST /nowhere HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 501, 0, "<title>error 501</title>"},
      {"POST /limited HTTP/1.1\r\nHost: x\r\nContent-Length: 9\r\n\r\n", 413, 1, "<title>error 413</title>"},
      {"POST /limited HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabcdefghi\r\n0\r\n\r\n", 413,
       1, "<title>error 413</title>"},
      {"POST /limited HTTP/1.1\r\nHost: x\r\nContent-Length: 8\r\n\r\nabcdefgh", 200, 1, "echo:abcdefgh"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 200, 1, "echo:abc"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 200, 1,
       "echo:abc"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 3\r\n\r\nabc",
       200, 1, "spooled"},
      {"BREW /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 405, 1, "<title>error 405</title>"},
      {"POST /hook-throws?secret=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 500, 1, "<title>error 500</title>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.request.substr(0, r.request.find("\r\n")));
    const int asked_before = asked;
    raw_connection s(port());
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
  EXPECT_NE(critical[0].find("answer_before_body failed for POST /hook-throws: boom before the body"), std::string::npos)
      << critical[0];
}

TEST_F(early_answer_test, continue_still_comes_when_the_body_is_wanted) {
  expect_continue_then_echo(port(), "/echo");
  // Exactly one call: the hook saw the head, let it pass, and was not asked again when the body
  // arrived.
  EXPECT_EQ(asked, 1);
}

}  // namespace
