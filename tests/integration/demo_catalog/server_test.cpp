// The demo served over HTTP by the platform server, in this process.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <future>

#include "demo/catalog/demo_server.hpp"
#include "fixture.hpp"
#include "tests/support/http_exchange.hpp"

namespace {

namespace json = boost::json;
using catalog_demo::demo_options;
using catalog_demo::demo_server;
using test_support::exchange;

class running_demo {
 public:
  explicit running_demo(demo_options options) {
    options.port = 0;
    std::string error;
    server_ = demo_server::open(options, error);
    if (!server_) throw std::runtime_error(error);
    server_->start();
  }
  ~running_demo() { server_->stop(); }
  unsigned short port() const { return server_->port(); }
  std::string url() const { return server_->url(); }

 private:
  std::unique_ptr<demo_server> server_;
};

class demo_server_test : public testing::Test {
 protected:
  demo_options options() const {
    demo_options o;
    o.data = dir_.data_file();
    o.threads = 1;
    return o;
  }
  demo_test::data_dir dir_;
};

TEST_F(demo_server_test, serves_the_catalog_paths_over_http) {
  running_demo demo(options());
  EXPECT_EQ(demo.url(), "http://127.0.0.1:" + std::to_string(demo.port()));

  auto search = exchange(demo.port(), "GET", "/v1/search/byWord?word=OCEAN");
  EXPECT_EQ(search.status, 200u);
  EXPECT_EQ(search.header("Content-Type"), "application/json; charset=utf-8");
  json::value hits = json::parse(search.body);
  EXPECT_EQ(hits.at("computing").at(0).at("ID"), "c-ocean");
  EXPECT_EQ(hits.at("data").at(0).at("ID"), "d-ocean");

  // Asked with the answer's validator, the server says it is unchanged and sends no body.
  ASSERT_FALSE(search.header("ETag").empty());
  auto unchanged = exchange(demo.port(), "GET", "/v1/search/byWord?word=OCEAN",
                            {{"If-None-Match", search.header("ETag")}});
  EXPECT_EQ(unchanged.status, 304u);
  EXPECT_EQ(unchanged.header("ETag"), search.header("ETag"));
  EXPECT_EQ(unchanged.body, "");

  // The logo URL points back at this server, which serves the image.
  std::string logo(hits.at("computing").at(0).at("logo").as_string());
  ASSERT_TRUE(logo.starts_with(demo.url() + "/logos/")) << logo;
  auto image = exchange(demo.port(), "GET", logo.substr(demo.url().size()));
  EXPECT_EQ(image.status, 200u);
  EXPECT_EQ(image.header("Content-Type"), "image/svg+xml");

  auto multi = exchange(demo.port(), "GET", "/v1/data/multi/%5Ba%2Fb%20gone%20d-ocean%5D");
  EXPECT_EQ(multi.status, 200u);
  EXPECT_EQ(json::parse(multi.body).as_array().size(), 2u);
  EXPECT_EQ(exchange(demo.port(), "GET", "/v1/storage/none").status, 404u);
  EXPECT_EQ(exchange(demo.port(), "POST", "/v1/workspace/?id=s-tape&rtype=storage").status, 201u);
  EXPECT_EQ(exchange(demo.port(), "POST", "/v1/workspace/?id=s-tape&rtype=tape").status, 400u);
  auto list = exchange(demo.port(), "GET", "/v1/workspace/list");
  EXPECT_EQ(json::parse(list.body).at("storage"), json::parse(R"(["s-tape"])"));
}

TEST_F(demo_server_test, a_restart_keeps_the_workspace_file) {
  demo_options o = options();
  o.workspace_file = dir_.path() / "ws.json";
  {
    running_demo first(o);
    ASSERT_EQ(exchange(first.port(), "POST", "/v1/workspace/?id=dc-north&rtype=datacenter").status,
              201u);
  }
  running_demo second(o);
  auto list = exchange(second.port(), "GET", "/v1/workspace/list");
  EXPECT_EQ(json::parse(list.body).at("datacenter"), json::parse(R"(["dc-north"])"));
}

TEST_F(demo_server_test, a_token_is_checked_against_the_authorization_header) {
  demo_options o = options();
  o.token = "eyJhbGciOi.payload.sig";
  running_demo demo(o);
  EXPECT_EQ(exchange(demo.port(), "GET", "/v1/workspace/list").status, 401u);
  EXPECT_EQ(exchange(demo.port(), "GET", "/v1/workspace/list",
                     {{"Authorization", "Bearer eyJhbGciOi.payload.sig"}})
                .status,
            401u);
  EXPECT_EQ(exchange(demo.port(), "GET", "/v1/workspace/list",
                     {{"authorization", "eyJhbGciOi.payload.sig"}})
                .status,
            200u);
}

// On one server thread, requests waiting out the delay must not wait for each other.
TEST_F(demo_server_test, the_delay_does_not_serialise_requests) {
  demo_options o = options();
  o.delay = std::chrono::milliseconds(400);
  running_demo demo(o);
  constexpr int requests = 6;
  auto started = std::chrono::steady_clock::now();
  std::vector<std::future<platform::http::client_response>> replies;
  for (int i = 0; i < requests; ++i) {
    replies.push_back(std::async(
        std::launch::async, [&] { return exchange(demo.port(), "GET", "/v1/computing/c-ocean"); }));
  }
  for (auto& r : replies) EXPECT_EQ(r.get().status, 200u);
  auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_GE(elapsed, o.delay);
  EXPECT_LT(elapsed, o.delay * 3) << "served one after another";  // serial would be 6 delays
}

}  // namespace
