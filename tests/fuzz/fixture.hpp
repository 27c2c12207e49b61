// A small site on disk for the web fuzzers: static files, a symlink that leads out of them,
// and the portal's own templates. Made once per process in a fresh temporary directory.
#pragma once

#include <filesystem>

namespace fuzz_fixture {

struct site {
  std::filesystem::path root;     // everything below is in here
  std::filesystem::path statics;  // root/static: a.txt, dir/b.css, dir/sub/, out -> root/secret
  std::filesystem::path views;    // root/views -> the source tree's views, root/locale -> the
                                  // build's compiled catalogs
  std::filesystem::path spool;    // root/spool
};

const site& get();

}  // namespace fuzz_fixture
