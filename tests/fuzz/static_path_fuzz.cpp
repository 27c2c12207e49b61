// Decoded URL paths below a static directory: whatever they name lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fixture.hpp"
#include "platform/web/static_files.hpp"

namespace fs = std::filesystem;
namespace web = platform::web;

namespace {

bool inside_of(const fs::path& dir, const fs::path& p) {
  const auto rel = p.lexically_relative(dir);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto& site = fuzz_fixture::get();
  static const fs::path inside = fs::canonical(site.statics);

  const web::resolved_entry e = web::resolve_under(site.statics, rest);
  if (e.kind != web::entry_kind::none && !inside_of(inside, e.path)) std::abort();

  static const web::static_files files(
      web::static_options{{{"/static", site.statics}}, true, false});
  for (const std::string& path : {"/static/" + std::string(rest), std::string(rest)}) {
    const auto answer = files.serve(path, "", {});
    if (answer && answer->file && !inside_of(inside, fs::canonical(*answer->file))) std::abort();
  }
  return 0;
}
