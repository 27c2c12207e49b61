/*
 * Builds the site's directory tree on the first call of get() and returns the same one afterwards;
 * the process id in its name keeps parallel processes apart.
 */
#include "fixture.hpp"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace fuzz_fixture {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

site make() {
  site s;
  s.root = fs::temp_directory_path() / ("zuscout-fuzz-site-" + std::to_string(::getpid()));
  // Process ids come round again, and create_symlink throws if a left-over link exists.
  fs::remove_all(s.root);
  s.statics = s.root / "static";
  s.views = s.root / "views";
  s.spool = s.root / "spool";
  write(s.root / "secret", "outside");
  write(s.statics / "a.txt", "hello");
  write(s.statics / "dir" / "b.css", "p{}");
  fs::create_directories(s.statics / "dir" / "sub");
  fs::create_symlink(s.root / "secret", s.statics / "out");
  fs::create_directories(s.spool);
  fs::create_directory_symlink(fs::path(ZUSCOUT_SOURCE_DIR) / "views", s.views);
  // The compiled catalogs, so that requests choose among the pages' languages.
  fs::create_directory_symlink(fs::path(ZUSCOUT_BUILD_DIR) / "locale", s.root / "locale");
  return s;
}

// Removes the site when the process ends.
struct removal {
  fs::path root;
  ~removal() {
    // With an error code, remove_all reports a failed deletion without throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

}  // namespace

const site& get() {
  static const site s = make();
  // Deletes the links to views and locale, not the directories they lead to.
  static const removal r{s.root};
  return s;
}

}  // namespace fuzz_fixture
