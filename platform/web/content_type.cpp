/*
 * Finds a file's media type by looking up its extension in a sorted constant table, with a general
 * binary type for whatever is not listed. The result views constant text, so it stays valid for
 * the whole run.
 */
#include "platform/web/content_type.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/text/ascii.hpp"

namespace platform::web {

namespace {

// Keys are lower case and in byte order, which the binary search relies on. A new entry goes in at
// its sorted place and the count of 30 grows with it; too large a count would leave empty keys at
// the end and break the order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> types{{
    {"avif", "image/avif"},
    {"css", "text/css; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},
    {"gif", "image/gif"},
    {"htm", "text/html; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"md", "text/markdown; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xml", "text/xml; charset=utf-8"},
    {"xsd", "text/xml; charset=utf-8"},
    {"yaml", "text/yaml; charset=utf-8"},
    {"yml", "text/yaml; charset=utf-8"},
    {"zip", "application/zip"},
}};

}  // namespace

std::string_view content_type_for(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // extension() keeps the dot, so "a." gives just "." and "README" or ".profile" gives nothing.
  if (ext.size() < 2) return "application/octet-stream";
  ext.erase(0, 1);
  ext = text::to_lower(ext);
  auto found =
      std::lower_bound(types.begin(), types.end(), ext,
                       [](const auto& entry, const std::string& e) { return entry.first < e; });
  // lower_bound stops at the first key not less than ext, which may be a different one: "jpe"
  // lands on "jpeg".
  if (found != types.end() && found->first == ext) return found->second;
  return "application/octet-stream";
}

}  // namespace platform::web
