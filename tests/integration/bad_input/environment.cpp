#include "tests/integration/bad_input/environment.hpp"

#include <fstream>

#include "tests/support/program_wide.hpp"

namespace bad_input_test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A working directory holding static/, swagger/, favicon.ico and secret.txt under www/ (the
// portal runs in www/), and another secret.txt beside www/.
struct PortalFiles {
  // dir is declared below but is initialised before this body runs, so its path already exists
  // here.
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

struct Services {
  PortalFiles files;
  test_support::scripted_catalog catalog;
  test_support::in_process_portal portal{{.web = Settings(),
                                          .deployment = files.dir.path() / "www",
                                          .catalog = test_support::catalog_at(catalog.port())}};
};

const test_support::program_wide<Services> services;

}  // namespace

test_support::in_process_portal& Portal() { return services->portal; }
test_support::scripted_catalog& Catalog() { return services->catalog; }
// The directory above www/, not the one the portal runs in.
const std::filesystem::path& PortalDir() { return services->files.dir.path(); }

std::string SavedGraph() {
  // If the file is missing, the stream yields no characters and the result is empty.
  std::ifstream in(PortalDir() / "www" / "graph.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace bad_input_test
