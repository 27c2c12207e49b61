// Rewrites conf/app.conf.example and the settings tables of docs/configuration.md from the
// setting tables. Usage: settings-docs [source directory], by default the one it was built from.
#include "portal/settings_docs.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

bool write(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (out.flush()) return true;
  std::cerr << "settings-docs: cannot write " << path << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(ZUSCOUT_SOURCE_DIR);
  const fs::path document = root / "docs" / "configuration.md";
  std::ifstream in(document, std::ios::binary);
  if (!in) {
    std::cerr << "settings-docs: cannot read " << document << "\n";
    return EXIT_FAILURE;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const bool ok = write(root / "conf" / "app.conf.example", portal::AppConfExample()) &&
                  write(document, portal::WithSettingsTables(text.str()));
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
