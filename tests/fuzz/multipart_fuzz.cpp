// multipart/form-data bodies: the first line is the Content-Type, the rest the body (written
// to a file, as the server spools it). The reader ends in a form or an error; after an error
// no temporary file it wrote is left behind. The body is read a second time behind a preamble
// that puts the reader's 64 KiB chunk edge into its middle: the form must come out the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/http/multipart.hpp"

namespace fs = std::filesystem;
namespace http = platform::http;

namespace {

constexpr std::size_t chunk = 64 * 1024;  // the reader's read size

// A fresh directory for the body and the spool, removed when the process ends.
const fs::path& work_dir() {
  struct directory {
    fs::path path =
        fs::temp_directory_path() / ("zuscout-fuzz-multipart-" + std::to_string(::getpid()));
    directory() {
      fs::remove_all(path);
      fs::create_directories(path / "spool");
    }
    ~directory() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const directory dir;
  return dir.path;
}

bool empty_dir(const fs::path& dir) {
  return fs::directory_iterator(dir) == fs::directory_iterator();
}

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a form holds, file contents included; nullopt for an error.
using file_summary = std::tuple<std::string, std::string, std::string, std::string>;
using form_summary =
    std::pair<std::vector<std::pair<std::string, std::string>>, std::vector<file_summary>>;

std::optional<form_summary> read(std::string_view body, const std::string& boundary) {
  const fs::path file = work_dir() / "body";
  const fs::path spool = work_dir() / "spool";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(body.data(), static_cast<std::streamsize>(body.size()));

  std::string error;
  // A small field limit, so that the bound is reached too.
  const auto form = http::read_multipart(file, boundary, spool, error, 4096);
  if (!form) {
    if (error.empty() || !empty_dir(spool)) std::abort();
    return std::nullopt;
  }
  form_summary summary{form->fields, {}};
  for (const auto& f : form->files) {
    if (f.file_name.find_first_of("/\\") != std::string::npos) std::abort();  // last element only
    std::string content = content_of(f.stored_at);
    if (content.size() != f.size) std::abort();
    summary.second.emplace_back(f.field_name, f.file_name, f.content_type, std::move(content));
  }
  fs::remove_all(spool);
  fs::create_directories(spool);
  return summary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto eol = input.find('\n');
  if (eol == std::string_view::npos) return 0;
  const std::string boundary = http::multipart_boundary(input.substr(0, eol));
  if (boundary.empty()) return 0;
  const std::string_view body = input.substr(eol + 1);

  const auto plain = read(body, boundary);

  // The reader starts with a virtual CRLF; a preamble ending in CRLF is passed over just the
  // same. The body's middle byte lands on the chunk edge.
  if (body.size() >= chunk) return 0;
  std::string padded(chunk - body.size() / 2 - 2, 'x');
  padded += "\r\n";
  padded += body;
  if (read(padded, boundary) != plain) std::abort();
  return 0;
}
