/*
 * Hashes content and puts the start of the hash into file names, or takes it out again. A digest
 * from content_digest goes into stamped_path, which makes the public name; split_stamp undoes this
 * for a single file name and hands back the stamp for the caller to compare. Both find the
 * extension through extension_dot, so a name without one is neither stamped nor split.
 */
#include "platform/web/asset_names.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform::web {

namespace {

// The dot before the extension of a file name, or npos when it has none (a dot file's only
// dot starts its name).
std::size_t extension_dot(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

// Upper-case digits fail, as content_digest writes lower case only, so a stamp has a single
// spelling.
bool lower_hex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string content_digest(std::string_view content) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(content.data(), content.size(), md, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("content_digest: SHA-256 failed");
  constexpr char hex[] = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first, so 16 digits use the first 8 bytes of the hash.
  for (std::size_t i = 0; i < digest_length / 2; ++i) {
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

std::string stamped_path(std::string_view path, std::string_view digest) {
  const auto segment = path.rfind('/') + 1;  // 0 when there is no '/'
  const auto dot = extension_dot(path.substr(segment));
  if (dot == std::string_view::npos || digest.size() < stamp_length) return std::string(path);
  std::string out;
  out.reserve(path.size() + 1 + stamp_length);
  // For "/static/css/site.css" segment is 12 and dot is 4, so the stamp goes in at 16, before
  // ".css".
  out.append(path.substr(0, segment + dot)).append(".").append(digest.substr(0, stamp_length));
  out.append(path.substr(segment + dot));
  return out;
}

std::optional<stamp_split> split_stamp(std::string_view file_name) {
  const auto dot = extension_dot(file_name);
  // At least one character and a dot must precede the stamp, which also keeps stamp_start - 1 from
  // wrapping below zero. In "site.3f2a9c1e.css" dot is 13 and stamp_start is 5.
  if (dot == std::string_view::npos || dot < stamp_length + 2) return std::nullopt;
  const auto stamp_start = dot - stamp_length;
  if (file_name[stamp_start - 1] != '.') return std::nullopt;
  const std::string_view stamp = file_name.substr(stamp_start, stamp_length);
  if (!lower_hex(stamp)) return std::nullopt;
  std::string name(file_name.substr(0, stamp_start - 1));
  name.append(file_name.substr(dot));
  // The stamp is a view into file_name and lives only as long as that text; the name is a copy.
  return stamp_split{std::move(name), stamp};
}

}  // namespace platform::web
