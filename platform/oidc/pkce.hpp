// Proof Key for Code Exchange (RFC 7636): a code is only worth something with the verifier
// that the browser never sees.
#pragma once

#include <string>
#include <string_view>

namespace platform::oidc {

// A fresh verifier: 43 characters of URL-safe base64 (256 random bits).
std::string pkce_verifier();

// The S256 challenge of a verifier: base64url(SHA-256(verifier)) without padding.
std::string pkce_challenge(std::string_view verifier);

}  // namespace platform::oidc
