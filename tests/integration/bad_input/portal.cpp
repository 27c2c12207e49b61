/*
 * Builds the world the tests run in: a temporary directory tree, a scripted catalog on loopback
 * and the portal in this same process. The static environment object is registered with GoogleTest
 * before main runs, and its SetUp creates the three parts in order of dependence. The free
 * functions at the end hand tests the port, the catalog, the directory and the log lines out of
 * that one object, so they may be called only between SetUp and TearDown.
 */
#include "tests/integration/bad_input/portal.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "tests/support/in_process_portal.hpp"

namespace bad_input_test {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed by the end of the statement.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A working directory holding static/, swagger/, favicon.ico and secret.txt under www/ (the
// portal runs in www/), and another secret.txt beside www/.
struct PortalFiles {
  PortalFiles() {
    const fs::path& root = dir.path();
    fs::create_directories(root / "www" / "static" / "sub");
    fs::create_directories(root / "www" / "swagger");
    Write(root / "secret.txt", kSecret);
    Write(root / "www" / "secret.txt", kSecret);
    Write(root / "www" / "favicon.ico", "icon");
    Write(root / "www" / "static" / "app.css", "body{}");
    Write(root / "www" / "swagger" / "index.html", "<html></html>");
    fs::create_directory_symlink(test_support::source_dir() / "views", root / "www" / "views");
    // The current directory belongs to the whole process, so this also changes how relative paths
    // resolve in the tests themselves.
    fs::current_path(root / "www");
  }
  test_support::temporary_working_directory dir{"zuscout-bad-input-"};
};

platform::web::settings Settings() {
  auto s = test_support::portal_settings();
  s.server.threads = 4;
  s.server.header_timeout = std::chrono::seconds(1);
  s.server.header_limit = kHeaderLimit;
  return s;
}

// Built before the first test and stopped after the last one.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    files = std::make_unique<PortalFiles>();
    catalog = std::make_unique<ScriptedCatalog>();
    // The portal is given www/, so it needs the files in place first.
    portal = std::make_unique<test_support::in_process_portal>(Settings(), files->dir.path() / "www");
    test_support::use_catalog_port(catalog->port());
  }
  void TearDown() override {
    // Reverse of the order in SetUp: the portal stops while its catalog and its directory still
    // exist.
    portal.reset();
    catalog.reset();
    files.reset();
  }

  std::unique_ptr<PortalFiles> files;
  std::unique_ptr<ScriptedCatalog> catalog;
  std::unique_ptr<test_support::in_process_portal> portal;
};

// GoogleTest takes ownership and deletes the object, so nothing here may delete it.
Environment* const environment =
    static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

}  // namespace

unsigned short PortalPort() { return environment->portal->port(); }
ScriptedCatalog& Catalog() { return *environment->catalog; }
// This is the temporary directory itself, not www/; callers add "www" for files beside the
// portal's own.
const std::filesystem::path& PortalDir() { return environment->files->dir.path(); }

std::vector<std::string> TakeLines() { return test_support::texts(environment->portal->take_lines()); }

std::vector<std::string> TakeWarnings() { return test_support::warnings(TakeLines()); }

}  // namespace bad_input_test
