#include "platform/text/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace platform::text {

std::string base64_encode(std::string_view bytes) {
  // EVP_EncodeBlock counts in int: long inputs go in pieces of whole 3-byte groups.
  constexpr std::size_t piece = 3 * 1024 * 1024;
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const auto part = bytes.substr(at, piece);
    to += EVP_EncodeBlock(to, reinterpret_cast<const unsigned char*>(part.data()),
                          static_cast<int>(part.size()));
  }
  return out;
}

std::string base64url_encode(std::string_view bytes) {
  std::string out = base64_encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  std::replace(out.begin(), out.end(), '+', '-');
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

}  // namespace platform::text
