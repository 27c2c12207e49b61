#include "tests/integration/bad_input/portal.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "routers/router.hpp"
#include "views/templating.hpp"

namespace bad_input_test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Built before the first test and stopped after the last one.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* source_dir = std::getenv("ZUSCOUT_SOURCE_DIR");
    if (!source_dir) throw std::runtime_error("ZUSCOUT_SOURCE_DIR is not set");
    char dir[] = "/tmp/zuscout-bad-input-XXXXXX";
    if (!::mkdtemp(dir)) throw std::runtime_error("no temporary directory");
    root = dir;
    previous_dir = fs::current_path();
    fs::create_directories(root / "www" / "static" / "sub");
    fs::create_directories(root / "www" / "swagger");
    Write(root / "secret.txt", kSecret);
    Write(root / "www" / "secret.txt", kSecret);
    Write(root / "www" / "favicon.ico", "icon");
    Write(root / "www" / "static" / "app.css", "body{}");
    Write(root / "www" / "swagger" / "index.html", "<html></html>");
    fs::current_path(root / "www");

    platform::log::set_capture([this](platform::log::stream, std::string_view line) {
      std::lock_guard lock(mutex);
      log.emplace_back(line);
    });
    catalog = std::make_unique<ScriptedCatalog>();
    platform::web::settings s;
    s.server.address = "127.0.0.1";
    s.server.port = 0;
    s.server.threads = 4;
    s.server.header_timeout = std::chrono::seconds(1);
    s.server.header_limit = kHeaderLimit;
    s.view_path = fs::path(source_dir) / "views";
    s.static_mappings = {{"/static", root / "www" / "static"}, {"/swagger", root / "www" / "swagger"}};
    s.sessions_on = true;
    s.favicon_mapping = true;
    s.directory_listings = true;
    app = std::make_unique<platform::web::application>(std::move(s));
    routers::Init(app->routes());
    views::RegisterFunctions(app->functions());
    models::GetConfig().ZuCatalogUrl = "127.0.0.1:" + std::to_string(catalog->port());
    models::GetConfig().ZuCatalogToken = "test-token";
    swagger::CreateZUCatalogAPI();
    if (!app->start()) throw std::runtime_error("the portal did not start");
  }
  void TearDown() override {
    app->stop();
    app.reset();
    catalog.reset();
    platform::log::set_capture({});
    fs::current_path(previous_dir);
    fs::remove_all(root);
  }

  fs::path root, previous_dir;
  std::unique_ptr<ScriptedCatalog> catalog;
  std::unique_ptr<platform::web::application> app;
  std::mutex mutex;
  std::vector<std::string> log;
};

Environment* const environment =
    static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

}  // namespace

unsigned short PortalPort() { return environment->app->port(); }
ScriptedCatalog& Catalog() { return *environment->catalog; }
const std::filesystem::path& PortalDir() { return environment->root; }

std::vector<std::string> TakeLines() {
  std::lock_guard lock(environment->mutex);
  return std::exchange(environment->log, {});
}

std::vector<std::string> TakeWarnings() {
  std::vector<std::string> out;
  for (const auto& line : TakeLines()) {
    auto at = line.find(" [W] ");
    if (at != std::string::npos) out.push_back(line.substr(at + 5));
  }
  return out;
}

}  // namespace bad_input_test
