// Behind a proxy: what a request's forwarding headers change (the Secure cookie flag, the
// Origin's scheme, the client the access log and /metrics see), from trusted peers only.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/web/application.hpp"
#include "tests/support/http_message.hpp"
#include "web_fixture.hpp"

namespace {

namespace asio = boost::asio;
using platform::web::controller;

struct CookieController : controller {
  static constexpr std::string_view controller_name = "CookieController";
  asio::awaitable<void> Get() override {
    session().set("login", "a@example.org");
    set_cookie("pending", "1", "/", std::chrono::seconds(60));
    write_body("cookies");
    co_return;
  }
  asio::awaitable<void> Post() override {
    write_body("changed");
    co_return;
  }
};

// The shared fixture's templates call functions these applications lack: they get none.
platform::web::settings bare_settings() {
  platform::web::settings s;
  s.server.address = "127.0.0.1";
  s.server.port = 0;
  s.server.threads = 1;
  s.view_path = web().root / "no-views";
  std::filesystem::create_directories(s.view_path);
  s.operations = true;
  return s;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An application on 127.0.0.1 that trusts the given proxies, with its own access log.
struct proxied_app {
  std::filesystem::path log_file;
  std::unique_ptr<platform::web::application> app;

  explicit proxied_app(const std::string& trusted, const std::string& name) {
    log_file = web().root / (name + "-access.log");
    auto s = bare_settings();
    s.sessions_on = true;
    s.access_log = log_file.string();
    std::string error;
    s.trusted_proxies = *platform::ops::parse_networks(trusted, error);
    app = std::make_unique<platform::web::application>(std::move(s));
    app->routes().add<CookieController>("/cookie") =
        platform::web::route_policy{.refuse_cross_site = true};
    if (!app->start()) throw std::runtime_error("the proxied application did not start");
  }
  platform::http::client_response request(std::string_view method, std::string_view target,
                                          const std::string& header_lines) const {
    return request_to(app->port(), method, target, header_lines);
  }
  // The access log's last line.
  std::string last_logged() const {
    auto text = read_file(log_file);
    if (!text.empty()) text.pop_back();
    return text.substr(text.rfind('\n') + 1);
  }
};

TEST(Forwarded, HeadersCountFromTrustedPeersOnly) {
  // The tests connect from 127.0.0.1: trusted by one application, not by the other.
  const proxied_app trusting("127.0.0.0/8", "trusting");
  const proxied_app distrusting("127.0.0.2", "distrusting");
  struct row {
    const proxied_app* app;
    std::string forwarded;  // header lines
    bool secure;            // cookies carry Secure
    bool https_origin_ok;   // a POST with Origin https://<host> passes
    bool http_origin_ok;    // and one with Origin http://<host>
    const char* client;     // in the access log
    unsigned metrics;       // the status of /metrics
  };
  const std::string from_outside = "X-Forwarded-For: 203.0.113.9\r\n";
  const row rows[] = {
      {&trusting, from_outside + "X-Forwarded-Proto: https\r\n", true, true, false, "203.0.113.9 ",
       404},
      {&trusting, from_outside + "X-Forwarded-Proto: http\r\n", false, false, true, "203.0.113.9 ",
       404},
      {&trusting, "X-Forwarded-For: 127.0.0.1\r\nX-Forwarded-Proto: https\r\n", true, true, false,
       "127.0.0.1 ", 200},
      {&trusting, "", false, true, true, "127.0.0.1 ", 200},
      // A hop the proxy could not read is an unknown client, not the (loopback) proxy.
      {&trusting, "X-Forwarded-For: 127.0.0.1:5000\r\n", false, true, true, "unknown ", 404},
      {&distrusting, from_outside + "X-Forwarded-Proto: https\r\n", false, true, true, "127.0.0.1 ",
       200},
  };
  for (const auto& r : rows) {
    const auto& a = *r.app;
    const std::string where = (r.app == &trusting ? "trusting: " : "distrusting: ") + r.forwarded;

    const auto got = a.request("GET", "/cookie", r.forwarded);
    ASSERT_EQ(got.status, 200u) << where;
    const auto cookies = test_support::header_values(got.headers, "Set-Cookie");
    ASSERT_EQ(cookies.size(), 2u) << where;
    for (const std::string& c : cookies) EXPECT_EQ(c.ends_with("; Secure"), r.secure) << where << c;
    EXPECT_EQ(a.last_logged().rfind(r.client, 0), 0u) << where << a.last_logged();

    for (const auto& [scheme, ok] :
         {std::pair{"https", r.https_origin_ok}, std::pair{"http", r.http_origin_ok}}) {
      // The request names the host 127.0.0.1:<port>.
      const std::string origin = std::string("Origin: ") + scheme +
                                 "://127.0.0.1:" + std::to_string(a.app->port()) + "\r\n";
      EXPECT_EQ(a.request("POST", "/cookie", r.forwarded + origin).status, ok ? 200u : 403u)
          << where << origin;
    }
    EXPECT_EQ(a.request("GET", "/metrics", r.forwarded).status, r.metrics) << where;
  }
}

TEST(Forwarded, MetricsAllowNamesFurtherClients) {
  std::string error;
  auto s = bare_settings();
  s.trusted_proxies = *platform::ops::parse_networks("127.0.0.1", error);
  s.metrics_allow = *platform::ops::parse_networks("203.0.113.0/24", error);
  platform::web::application app(std::move(s));
  ASSERT_TRUE(app.start());
  EXPECT_EQ(request_to(app.port(), "GET", "/metrics", "X-Forwarded-For: 203.0.113.9\r\n").status,
            200u);
  EXPECT_EQ(request_to(app.port(), "GET", "/metrics", "X-Forwarded-For: 198.51.100.1\r\n").status,
            404u);
}

}  // namespace
