// A sign-in between its start and the provider's callback, kept by the browser in a sealed
// cookie scoped to the callback, so that starting a sign-in stores nothing on the server.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/session.hpp"

namespace controllers {

struct PendingSignIn {
  std::string State;     // sent to the provider, must come back with the code
  std::string Nonce;     // sent to the provider, must come back in the ID token
  std::string Verifier;  // PKCE verifier, sent only in the code exchange
  std::string Next;      // a local path to land on afterwards; empty: /user
};

inline constexpr std::string_view PendingCookieName = "zuscout_signin";
inline constexpr std::string_view PendingCookiePath = "/oidc-callback";
inline constexpr std::chrono::seconds PendingLifetime{600};

// A fresh pending sign-in that comes back to next (already checked to be local, or empty).
PendingSignIn NewPendingSignIn(std::string next);

// The cookie value, sealed under the pending-sign-in key, valid for PendingLifetime from now.
std::string SealPendingSignIn(
    const PendingSignIn& pending, std::string_view key,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
// The pending sign-in a cookie value sealed under key holds; nullopt when forged, altered,
// expired or malformed.
std::optional<PendingSignIn> UnsealPendingSignIn(std::string_view cookie, std::string_view key);

// The key pending sign-ins are sealed under: the configured one, or else one drawn now for the
// rest of the process (instances behind one address must then be given one).
std::string PendingSignInKey(const std::string& configured);

// Whether this is the first callback to bring a pending sign-in's state: the store takes each
// state once (for PendingLifetime, after which its cookie has expired), for every instance
// that shares it, so a callback replayed with the cookie it came with is refused. Throws
// session_unavailable when the store does not answer (or sessions are off).
boost::asio::awaitable<bool> TakeState(platform::web::session_backend* sessions,
                                       const std::string& state);

}  // namespace controllers
