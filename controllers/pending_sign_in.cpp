/*
 * Carries the values of a sign-in from its start to the provider's callback as sealed JSON.
 * NewPendingSignIn draws them, SealPendingSignIn turns them into the cookie value, and
 * UnsealPendingSignIn reads that back, given the same key. TakeState then spends the state in the
 * session store, so a callback has to unseal its cookie before it knows which state to spend.
 */
#include "controllers/pending_sign_in.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "platform/oidc/pkce.hpp"
#include "platform/web/sealed_value.hpp"
#include "platform/web/session.hpp"

namespace controllers {

namespace {

namespace json = boost::json;
namespace web = platform::web;

constexpr std::string_view Purpose = "zuscout pending sign-in";

// A missing member and one that is not a string both read as empty, so the caller tests for either
// with one empty().
std::string Text(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

}  // namespace

PendingSignIn NewPendingSignIn(std::string next) {
  return {web::random_token(32), web::random_token(32), platform::oidc::pkce_verifier(),
          std::move(next)};
}

std::string PendingSignInKey(const std::string& configured) {
  // With nothing configured, each call draws another key, so the caller must keep the result: a
  // cookie sealed under one draw does not open under the next.
  return configured.empty() ? web::random_token(32) : configured;
}

std::string SealPendingSignIn(const PendingSignIn& pending, std::string_view key,
                              std::chrono::system_clock::time_point now) {
  const json::object o{{"state", pending.State},
                       {"nonce", pending.Nonce},
                       {"verifier", pending.Verifier},
                       {"next", pending.Next}};
  return web::seal(key, Purpose, json::serialize(o), now + PendingLifetime);
}

std::optional<PendingSignIn> UnsealPendingSignIn(std::string_view cookie, std::string_view key) {
  if (cookie.empty()) return std::nullopt;
  const auto text = web::unseal(key, Purpose, cookie, web::wall_clock::now());
  if (!text) return std::nullopt;
  std::error_code ec;
  const json::value v = json::parse(*text, ec);
  if (ec || !v.is_object()) return std::nullopt;
  const json::object& o = v.get_object();
  PendingSignIn pending{Text(o, "state"), Text(o, "nonce"), Text(o, "verifier"), Text(o, "next")};
  // Next may be empty or absent; a sign-in cannot be completed without the other three.
  if (pending.State.empty() || pending.Nonce.empty() || pending.Verifier.empty())
    return std::nullopt;
  return pending;
}

boost::asio::awaitable<bool> TakeState(web::session_backend* sessions, const std::string& state) {
  if (!sessions) throw web::session_unavailable();
  const auto first = co_await sessions->use_once("signin-state:" + state, PendingLifetime);
  // No answer from the store is kept apart from false, which means that the state was already
  // used.
  if (!first) throw web::session_unavailable();
  co_return *first;
}

}  // namespace controllers
