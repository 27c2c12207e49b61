/*
 * Makes a PKCE verifier from 32 random bytes and hashes a verifier into its S256 challenge.
 */
#include "platform/oidc/pkce.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "platform/text/base64.hpp"

namespace platform::oidc {

std::string pkce_verifier() {
  unsigned char raw[32];
  // Throws rather than return a verifier built from bytes that may not be random.
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("the secure random source failed");
  return text::base64url_encode(std::string_view(reinterpret_cast<const char*>(raw), sizeof raw));
}

std::string pkce_challenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // The hash covers the encoded text, not the 32 raw bytes behind it.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return text::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace platform::oidc
