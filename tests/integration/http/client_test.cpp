// The HTTP client against loopback peers that record the bytes they receive.
#include "platform/http/client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/server.hpp"
#include "tests/support/loopback_socket.hpp"

namespace {

using namespace test_support;
using namespace std::chrono_literals;
using platform::http::client;
using platform::http::client_request;
using platform::http::client_result;

client_result send(client& c, client_request request) {
  boost::asio::io_context context;
  auto result = boost::asio::co_spawn(context, c.send(std::move(request)), boost::asio::use_future);
  context.run();
  return result.get();
}

client_request get(const std::string& url, platform::http::header_list headers = {}) {
  client_request r;
  r.url = url;
  r.headers = std::move(headers);
  return r;
}

std::string base(unsigned short port) { return "http://127.0.0.1:" + std::to_string(port); }

const std::string ok_answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// A peer that takes one connection and answers each request on it with the given answers,
// recording the requests.
std::future<std::vector<std::string>> serve_one_connection(raw_listener& listener, std::vector<std::string> answers) {
  return std::async(std::launch::async, [&listener, answers = std::move(answers)] {
    std::vector<std::string> seen;
    auto s = listener.accept();
    for (const auto& answer : answers) {
      auto request = s.read_message();
      if (!request) break;
      seen.push_back(*request);
      s.send(answer);
    }
    return seen;
  });
}

TEST(http_client, sends_exactly_the_given_header_lines) {
  struct row {
    const char* name;
    client_request request;
    std::string expected;  // "{host}" stands for 127.0.0.1:port
  };
  raw_listener listener;
  const auto host = "127.0.0.1:" + std::to_string(listener.port());
  auto with = [](client_request r, std::string method, std::string body, bool has_body) {
    r.method = std::move(method);
    r.body = std::move(body);
    r.has_body = has_body;
    return r;
  };
  const std::vector<row> rows = {
      {"two authorization values, no user agent",
       get(base(listener.port()) + "/v1/x?q=a+b%26c", {{"Authorization", "t1"}, {"Authorization", "t2"}, {"X-Id", "7"}}),
       "GET /v1/x?q=a+b%26c HTTP/1.1\r\nHost: {host}\r\nAuthorization: t1\r\nAuthorization: t2\r\nX-Id: 7\r\n\r\n"},
      {"host override", get(base(listener.port()) + "/", {{"X-A", "1"}, {"Host", "catalog.example"}}),
       "GET / HTTP/1.1\r\nX-A: 1\r\nHost: catalog.example\r\n\r\n"},
      {"empty path", get(base(listener.port())), "GET / HTTP/1.1\r\nHost: {host}\r\n\r\n"},
      {"post with a body", with(get(base(listener.port()) + "/p", {{"Content-Type", "text/plain"}}), "POST", "abc", false),
       "POST /p HTTP/1.1\r\nHost: {host}\r\nContent-Length: 3\r\nContent-Type: text/plain\r\n\r\nabc"},
      {"post without a body", with(get(base(listener.port()) + "/p"), "POST", "", false),
       "POST /p HTTP/1.1\r\nHost: {host}\r\nContent-Length: 0\r\n\r\n"},
      {"delete marked as having a body", with(get(base(listener.port()) + "/d"), "DELETE", "", true),
       "DELETE /d HTTP/1.1\r\nHost: {host}\r\nContent-Length: 0\r\n\r\n"},
      {"a given length is not repeated",
       with(get(base(listener.port()) + "/p", {{"Content-Length", "99"}}), "PUT", "xy", false),
       "PUT /p HTTP/1.1\r\nHost: {host}\r\nContent-Length: 2\r\n\r\nxy"},
  };
  auto peer = serve_one_connection(listener, std::vector<std::string>(rows.size(), ok_answer));
  client c;
  for (const auto& r : rows) {
    auto result = send(c, r.request);
    EXPECT_TRUE(result.ok()) << r.name << ": " << result.error;
  }
  const auto seen = peer.get();
  ASSERT_EQ(seen.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto expected = rows[i].expected;
    if (auto at = expected.find("{host}"); at != std::string::npos) expected.replace(at, 6, host);
    EXPECT_EQ(seen[i], expected) << rows[i].name;
  }
  EXPECT_EQ(c.connections_opened(), 1u);
}

TEST(http_client, reads_status_text_headers_and_whole_bodies) {
  struct row {
    const char* name;
    std::string answer;
    unsigned status;
    std::string status_text;
    std::string body;
  };
  const std::string big(9 * 1024 * 1024, 'z');
  const std::vector<row> rows = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop", 404, "404 Not Found", "nop"},
      {"reason as received", "HTTP/1.1 299 Odd Reason Words\r\nContent-Length: 0\r\n\r\n", 299, "299 Odd Reason Words", ""},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 200, "200 OK",
       "abcde"},
      {"until close", "HTTP/1.0 200 OK\r\n\r\nuntil close", 200, "200 OK", "until close"},
      {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\n1", 201,
       "201 Created", "1"},
      {"large", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big, 200, "200 OK", big},
  };
  client c;
  for (const auto& r : rows) {
    raw_listener listener;
    auto peer = std::async(std::launch::async, [&] {
      auto s = listener.accept();
      s.read_message();
      s.send(r.answer);
    });
    auto result = send(c, get(base(listener.port()) + "/x"));
    peer.get();
    ASSERT_TRUE(result.ok()) << r.name << ": " << result.error;
    EXPECT_EQ(result.response->status, r.status) << r.name;
    EXPECT_EQ(result.response->status_text, r.status_text) << r.name;
    EXPECT_TRUE(result.response->body == r.body) << r.name;
  }
}

// A stated length is not memory taken on trust: a terabyte announced and three bytes sent end
// as a short answer, not as an allocation failure.
TEST(http_client, a_huge_stated_length_is_a_short_answer_not_a_reservation) {
  raw_listener listener;
  auto peer = std::async(std::launch::async, [&] {
    auto s = listener.accept();
    s.read_message();
    s.send("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc");  // then closes
  });
  client c;
  auto result = send(c, get(base(listener.port()) + "/x"));
  peer.get();
  EXPECT_EQ(result.error, "Get \"" + base(listener.port()) + "/x\": unexpected EOF");
}

TEST(http_client, keeps_repeated_response_headers) {
  raw_listener listener;
  auto peer = serve_one_connection(
      listener, {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-Other: o\r\nSet-Cookie: b=2\r\nContent-Length: 0\r\n\r\n"});
  client c;
  auto result = send(c, get(base(listener.port())));
  peer.get();
  ASSERT_TRUE(result.ok()) << result.error;
  // Fields of one name keep their order; HTTP gives no meaning to the order across names.
  platform::http::header_list cookies;
  for (const auto& h : result.response->headers)
    if (h.first == "Set-Cookie") cookies.push_back(h);
  const platform::http::header_list expected = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}};
  EXPECT_EQ(cookies, expected);
  EXPECT_EQ(result.response->headers.size(), 4u);
  EXPECT_EQ(result.response->header("x-other"), "o");
  EXPECT_EQ(result.response->header("set-cookie"), "a=1");
}

TEST(http_client, retries_once_when_a_pooled_connection_went_stale) {
  raw_listener listener;
  std::promise<void> first_closed;
  auto peer = std::async(std::launch::async, [&] {
    std::vector<std::string> seen;
    {
      auto s = listener.accept();
      seen.push_back(s.read_message().value_or(""));
      s.send(ok_answer);  // keep-alive, then gone
    }
    first_closed.set_value();
    auto s = listener.accept();
    seen.push_back(s.read_message().value_or(""));
    s.send(ok_answer);
    return seen;
  });
  client c;
  ASSERT_TRUE(send(c, get(base(listener.port()) + "/one")).ok());
  first_closed.get_future().wait();
  auto second = send(c, get(base(listener.port()) + "/two"));
  EXPECT_TRUE(second.ok()) << second.error;
  const auto seen = peer.get();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].starts_with("GET /two "));
  EXPECT_EQ(c.connections_opened(), 2u);
}

TEST(http_client, does_not_retry_once_the_answer_has_begun) {
  raw_listener listener;
  auto peer = std::async(std::launch::async, [&] {
    auto s = listener.accept();
    s.read_message();
    s.send(ok_answer);
    s.read_message();
    s.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");  // then closes
  });
  client c;
  ASSERT_TRUE(send(c, get(base(listener.port()) + "/one")).ok());
  auto second = send(c, get(base(listener.port()) + "/two"));
  peer.get();
  EXPECT_EQ(second.error, "Get \"" + base(listener.port()) + "/two\": unexpected EOF");
  EXPECT_FALSE(listener.accept(300ms).valid());
  EXPECT_EQ(c.connections_opened(), 1u);
}

// A peer that answers the first request, then begins the second answer and goes silent: the
// deadline ends the exchange as a timeout, and the connection it hung on is not used again.
TEST(http_client, gives_up_at_the_requests_deadline) {
  raw_listener listener;
  std::promise<void> done;
  auto peer = std::async(std::launch::async, [&] {
    auto s = listener.accept();
    s.read_message();
    s.send(ok_answer);
    s.read_message();
    s.send("HTTP/1.1 200 OK\r\nContent-");
    done.get_future().wait();
  });
  client c;
  ASSERT_TRUE(send(c, get(base(listener.port()) + "/one")).ok());
  auto late = get(base(listener.port()) + "/two");
  late.deadline = std::chrono::steady_clock::now() + 200ms;
  const auto result = send(c, std::move(late));
  done.set_value();
  peer.get();
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.response);
  EXPECT_EQ(result.error, "Get \"" + base(listener.port()) + "/two\": context deadline exceeded");

  const auto again = serve_one_connection(listener, {ok_answer});
  auto third = get(base(listener.port()) + "/three");
  third.deadline = std::chrono::steady_clock::now() + 5s;
  const auto answered = send(c, std::move(third));
  EXPECT_TRUE(answered.ok()) << answered.error;
  EXPECT_FALSE(answered.timed_out);
  EXPECT_EQ(c.connections_opened(), 2u);
}

// A server that closes an idle keep-alive connection (it restarted, or its idle timeout
// passed) leaves it readable at EOF here: reaping closes it, without waiting for a request to
// that host, while a connection still open stays.
TEST(http_client, reaping_closes_the_idle_connections_their_server_closed) {
  raw_listener listener;
  std::promise<void> close_now;
  std::promise<void> closed;
  auto peer = std::async(std::launch::async, [&] {
    {
      auto s = listener.accept();
      s.read_message();
      s.send(ok_answer);
      close_now.get_future().wait();
    }  // closed here
    closed.set_value();
  });
  client c;
  ASSERT_TRUE(send(c, get(base(listener.port()) + "/one")).ok());
  auto reap = [&c] {
    boost::asio::io_context context;
    auto left = boost::asio::co_spawn(context, c.reap_idle(), boost::asio::use_future);
    context.run();
    return left.get();
  };
  EXPECT_EQ(reap(), 1u) << "an open idle connection stays";
  close_now.set_value();
  closed.get_future().wait();
  peer.get();
  std::size_t left = reap();
  // The closing reaches this side of loopback at once, as a rule; a moment's grace for the rest.
  for (int i = 0; i < 100 && left != 0; ++i) {
    std::this_thread::sleep_for(10ms);
    left = reap();
  }
  EXPECT_EQ(left, 0u);
}

TEST(http_client, follows_redirects_as_their_status_says) {
  struct row {
    const char* name;
    std::string method;
    std::string status_line;
    std::string expected_second;  // "{host}" stands for 127.0.0.1:port
  };
  const std::vector<row> rows = {
      {"303 turns a post into a get", "POST", "303 See Other",
       "GET /next?a=1 HTTP/1.1\r\nHost: {host}\r\nX-Keep: 1\r\nAuthorization: t\r\n\r\n"},
      {"302 turns a post into a get", "POST", "302 Found",
       "GET /next?a=1 HTTP/1.1\r\nHost: {host}\r\nX-Keep: 1\r\nAuthorization: t\r\n\r\n"},
      {"307 keeps method and body", "POST", "307 Temporary Redirect",
       "POST /next?a=1 HTTP/1.1\r\nHost: {host}\r\nContent-Length: 4\r\nContent-Type: text/plain\r\nX-Keep: 1\r\n"
       "Authorization: t\r\n\r\nbody"},
      {"308 keeps method and body", "PUT", "308 Permanent Redirect",
       "PUT /next?a=1 HTTP/1.1\r\nHost: {host}\r\nContent-Length: 4\r\nContent-Type: text/plain\r\nX-Keep: 1\r\n"
       "Authorization: t\r\n\r\nbody"},
  };
  client c;
  for (const auto& r : rows) {
    raw_listener listener;
    const auto host = "127.0.0.1:" + std::to_string(listener.port());
    auto peer = serve_one_connection(
        listener, {"HTTP/1.1 " + r.status_line + "\r\nLocation: next?a=1\r\nContent-Length: 0\r\n\r\n", ok_answer});
    client_request request = get(base(listener.port()) + "/start",
                                 {{"Content-Type", "text/plain"}, {"X-Keep", "1"}, {"Authorization", "t"}});
    request.method = r.method;
    request.body = "body";
    auto result = send(c, request);
    const auto seen = peer.get();
    ASSERT_TRUE(result.ok()) << r.name << ": " << result.error;
    EXPECT_EQ(result.response->body, "ok") << r.name;
    ASSERT_EQ(seen.size(), 2u) << r.name;
    auto expected = r.expected_second;
    expected.replace(expected.find("{host}"), 6, host);
    EXPECT_EQ(seen[1], expected) << r.name;
  }
}

TEST(http_client, drops_credentials_when_redirected_to_another_host) {
  raw_listener first, second;
  auto to = "http://localhost:" + std::to_string(second.port()) + "/there";
  auto peer1 = serve_one_connection(first, {"HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n"});
  auto peer2 = serve_one_connection(second, {ok_answer});
  client c;
  auto result = send(c, get(base(first.port()) + "/here",
                            {{"Authorization", "secret"}, {"Cookie", "s=1"}, {"Host", "pinned"}, {"X-Keep", "1"}}));
  ASSERT_TRUE(result.ok()) << result.error;
  peer1.get();
  const auto seen = peer2.get();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "GET /there HTTP/1.1\r\nHost: localhost:" + std::to_string(second.port()) + "\r\nX-Keep: 1\r\n\r\n");
}

TEST(http_client, stops_after_ten_redirects) {
  raw_listener listener;
  auto peer = std::async(std::launch::async, [&] {
    int count = 0;
    auto s = listener.accept();
    while (auto request = s.read_message(1s)) {
      ++count;
      s.send("HTTP/1.1 302 Found\r\nLocation: /loop-" + std::to_string(count) + "\r\nContent-Length: 0\r\n\r\n");
    }
    return count;
  });
  client c;
  auto result = send(c, get(base(listener.port()) + "/loop-0"));
  EXPECT_EQ(result.error, "Get \"" + base(listener.port()) + "/loop-11\": stopped after 10 redirects");
  EXPECT_FALSE(result.response);
  EXPECT_EQ(peer.get(), 11);
}

TEST(http_client, reports_failures_as_texts) {
  unsigned short closed_port;
  {
    raw_listener gone;
    closed_port = gone.port();
  }
  const auto refused = base(closed_port) + "/v1/x";
  struct row {
    client_request request;
    std::string error;
  };
  client_request post = get(refused);
  post.method = "post";
  const std::vector<row> rows = {
      {get(refused),
       "Get \"" + refused + "\": dial tcp 127.0.0.1:" + std::to_string(closed_port) + ": connect: connection refused"},
      {post,
       "Post \"" + refused + "\": dial tcp 127.0.0.1:" + std::to_string(closed_port) + ": connect: connection refused"},
      {get("https://127.0.0.1/x"), "Get \"https://127.0.0.1/x\": https is not supported (plain http:// only)"},
      {get("ftp://127.0.0.1/x"), "Get \"ftp://127.0.0.1/x\": unsupported protocol scheme \"ftp\""},
      {get("not a url"), "Get \"not a url\": invalid URL"},
      {get("/relative/only"), "Get \"/relative/only\": URL is not absolute"},
      {get(refused, {{"X-Bad", "a\r\nInjected: 1"}}), "Get \"" + refused + "\": invalid header field value for \"X-Bad\""},
      {get(refused, {{"Bad Name", "a"}}), "Get \"" + refused + "\": invalid header field name \"Bad Name\""},
      {get("http://user:pw@127.0.0.1:" + std::to_string(closed_port) + "/"),
       "Get \"http://user:***@127.0.0.1:" + std::to_string(closed_port) + "/\": dial tcp 127.0.0.1:" +
           std::to_string(closed_port) + ": connect: connection refused"},
  };
  client c;
  for (const auto& r : rows) {
    auto result = send(c, r.request);
    EXPECT_FALSE(result.response);
    EXPECT_EQ(result.error, r.error);
  }
}

TEST(http_client, gives_up_connecting_after_the_connect_timeout) {
  raw_listener full(0);  // never accepts
  // Fill the accept queue; further handshakes are left unanswered.
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(full.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  platform::http::client_options options;
  options.connect_timeout = 300ms;
  client c(options);
  auto result = send(c, get(base(full.port()) + "/x"));
  for (int fd : fillers) ::close(fd);
  EXPECT_EQ(result.error,
            "Get \"" + base(full.port()) + "/x\": dial tcp 127.0.0.1:" + std::to_string(full.port()) + ": i/o timeout");
}

// Sets proxy variables for one test and restores the environment afterwards.
class proxy_environment {
 public:
  proxy_environment(const std::string& http_proxy, const std::string& no_proxy) {
    for (const char* name : names) {
      const char* v = std::getenv(name);
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HTTP_PROXY", http_proxy.c_str(), 1);
    if (!no_proxy.empty()) ::setenv("NO_PROXY", no_proxy.c_str(), 1);
  }
  ~proxy_environment() {
    for (std::size_t i = 0; i < std::size(names); ++i) {
      if (saved_[i]) ::setenv(names[i], saved_[i]->c_str(), 1);
      else ::unsetenv(names[i]);
    }
  }

 private:
  static constexpr const char* names[] = {"HTTP_PROXY", "http_proxy", "NO_PROXY", "no_proxy"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(http_client, sends_through_the_proxy_from_the_environment) {
  raw_listener proxy, direct;
  auto proxy_peer = serve_one_connection(proxy, {ok_answer, ok_answer});
  auto direct_peer = serve_one_connection(direct, {ok_answer});
  proxy_environment env("http://user:pass@127.0.0.1:" + std::to_string(proxy.port()), "skipped.example");
  client c;
  EXPECT_TRUE(send(c, get("http://catalog.example:8080/v1/x?q=1", {{"Authorization", "t"}})).ok());
  EXPECT_TRUE(send(c, get("http://other.example/")).ok());
  EXPECT_TRUE(send(c, get(base(direct.port()) + "/local")).ok());  // loopback: never proxied
  const auto through_proxy = proxy_peer.get();
  ASSERT_EQ(through_proxy.size(), 2u);
  EXPECT_EQ(through_proxy[0],
            "GET http://catalog.example:8080/v1/x?q=1 HTTP/1.1\r\nHost: catalog.example:8080\r\n"
            "Proxy-Authorization: Basic dXNlcjpwYXNz\r\nAuthorization: t\r\n\r\n");
  EXPECT_TRUE(through_proxy[1].starts_with("GET http://other.example/ HTTP/1.1\r\nHost: other.example\r\n"));
  const auto direct_seen = direct_peer.get();
  ASSERT_EQ(direct_seen.size(), 1u);
  EXPECT_TRUE(direct_seen[0].starts_with("GET /local HTTP/1.1\r\n"));
}

TEST(http_client, reports_an_unreachable_proxy) {
  unsigned short closed_port;
  {
    raw_listener gone;
    closed_port = gone.port();
  }
  proxy_environment env("127.0.0.1:" + std::to_string(closed_port), "");
  client c;
  auto result = send(c, get("http://catalog.example/x"));
  EXPECT_EQ(result.error, "Get \"http://catalog.example/x\": proxyconnect tcp: dial tcp 127.0.0.1:" +
                              std::to_string(closed_port) + ": connect: connection refused");
}

TEST(http_client, talks_to_the_platform_server_over_one_connection) {
  using platform::http::server_request;
  using platform::http::server_response;
  platform::http::server_options options;
  options.address = "127.0.0.1";
  options.port = 0;
  options.threads = 2;
  platform::http::server server(options, [](server_request& req) -> boost::asio::awaitable<server_response> {
    server_response res;
    res.body = std::string(req.head.method_string()) + " " + std::string(req.head.target()) + " " + req.body;
    co_return res;
  });
  std::string error;
  ASSERT_TRUE(server.listen(error)) << error;
  server.start();
  client c;
  for (int i = 0; i < 3; ++i) {
    client_request r = get(base(server.port()) + "/n/" + std::to_string(i));
    r.method = i == 1 ? "POST" : "GET";
    r.body = i == 1 ? "payload" : "";
    auto result = send(c, r);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.response->body, r.method + " /n/" + std::to_string(i) + " " + r.body);
  }
  EXPECT_EQ(c.connections_opened(), 1u);
}

}  // namespace
