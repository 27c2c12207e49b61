/*
 * Turns bytes into base64 text, and URL-safe base64 text back into bytes. The URL-safe encoder
 * reworks the standard encoder's output, while the decoder gathers six bits per character and
 * gives out a byte whenever eight are held.
 */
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
    // Each call also writes a NUL after its output; the next piece overwrites it, and the last one
    // lands on the string's own terminator.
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

std::optional<std::string> base64url_decode(std::string_view text) {
  auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
  };
  // A lone last character would hold 6 bits, less than a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned bits = 0;
  int held = 0;
  for (char c : text) {
    const int v = sextet(c);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xff));
    }
  }
  // Two final characters leave 4 bits over, three leave 2: "Zg" is 'f', but "Zh" has a leftover
  // bit set and is refused.
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace platform::text
