// Start-up of an application: templates parsed before listening, listen failures.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/web/application.hpp"
#include "web_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Names no template and writes no body, so its answer hangs on a derived template being there.
struct PageController : platform::web::controller {
  static constexpr std::string_view controller_name = "PageController";
  boost::asio::awaitable<void> Get() override { co_return; }
};

platform::web::settings local_settings(unsigned short port, fs::path views) {
  platform::web::settings s;
  s.server.address = "127.0.0.1";
  s.server.port = port;
  s.server.threads = 1;
  s.view_path = std::move(views);
  return s;
}

TEST(Startup, TakenPortIsOneCriticalLineAndStatusZero) {
  // The capture is shared by the whole test program, so the count of one below holds only if
  // earlier lines are dropped first.
  web().clear_log();
  // The fixture's own application is already listening on this port, which makes the listen fail.
  platform::web::application app(local_settings(web().port, web().root / "no-such-views"));
  EXPECT_EQ(app.run(), 0);
  auto lines = web().log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[C] http server could not listen on 127.0.0.1:"), std::string::npos)
      << lines[0];
}

TEST(Startup, TemplateParseErrorStopsBeforeListening) {
  auto views = web().root / "bad-views";
  fs::create_directories(views);
  // The temporary stream closes at the end of this statement, so the file is complete before run()
  // parses it. The {{end}} has no block to close, hence the parse error.
  std::ofstream(views / "page.tpl") << "{{end}}";
  web().clear_log();
  platform::web::application app(local_settings(0, views));
  EXPECT_EQ(app.run(), 1);
  auto lines = web().log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[E] "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("page.tpl"), std::string::npos) << lines[0];
  // The port is still the 0 from the settings: no listener was ever bound.
  EXPECT_EQ(app.port(), 0);
}

TEST(Startup, MissingTemplateDirectoryIsNoErrorAndTheAddressIsLogged) {
  web().clear_log();
  platform::web::application app(local_settings(0, web().root / "no-such-views"));
  app.routes().add<PageController>("/page");
  // start() hands control back while the application serves, so the test can send requests and
  // stop it itself.
  ASSERT_TRUE(app.start());
  auto lines = web().log_lines("[I]");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(
      lines[0].find("[I] http server Running on http://127.0.0.1:" + std::to_string(app.port())),
      std::string::npos)
      << lines[0];
  // With no templates every page fails as a missing template.
  auto res = request_to(app.port(), "GET", "/page");
  EXPECT_EQ(res.status, 500u);
  EXPECT_EQ(res.body, "");
  // The client gets an empty 500; the cause shows only in this one critical log line.
  EXPECT_EQ(web().log_lines("[C]").size(), 1u);
  app.stop();
}

}  // namespace
