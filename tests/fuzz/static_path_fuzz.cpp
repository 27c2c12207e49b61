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

  static const web::static_files files(web::static_options{
      {{"/static", site.statics}}, true, false, std::chrono::steady_clock::now, true});
  // The input also stands for the request's validators and codings.
  const web::static_request request{rest, rest, rest};
  for (const std::string& path : {"/static/" + std::string(rest), std::string(rest)}) {
    const auto answer = files.serve(path, "", request);
    if (answer && answer->file && !inside_of(inside, fs::canonical(*answer->file))) std::abort();
    // A stamped name serves its file for good.
    const std::string stamped = files.stamped(path);
    if (stamped == path) continue;
    const auto kept = files.serve(stamped, "", {});
    if (!kept || kept->status != 200 ||
        kept->headers[boost::beast::http::field::cache_control] != web::immutable_caching)
      std::abort();
  }
  return 0;
}
