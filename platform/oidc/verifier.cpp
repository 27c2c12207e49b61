/*
 * Checks an OpenID Connect ID token from its raw text to its claims. verify refuses a wrong shape
 * or algorithm before it asks for keys, picks the keys that fit the header, checks the signature,
 * and only then passes the payload to check_claims. The keys come from a key_source through a
 * cache that calls share; mutex_ guards that cache and is never held across a co_await, since a
 * coroutine may resume on another thread. The constructor narrows the algorithm list once, and
 * after that the configuration is only read.
 */
#include "platform/oidc/verifier.hpp"

#include "platform/oidc/json_text.hpp"

#include <cjose/header.h>
#include <cjose/jws.h>
#include <openssl/crypto.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace platform::oidc {

namespace json = boost::json;

namespace {

// Covers clocks that run apart: at now = 1000 an "nbf" of 1060 passes and 1061 is refused. "exp"
// gets no such margin.
constexpr std::int64_t not_before_allowance = 60;  // seconds a "nbf" may lie ahead

using jws_ptr = std::unique_ptr<cjose_jws_t, decltype(&cjose_jws_release)>;

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string utc_text(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string quoted_list(const std::vector<std::string>& items) {
  json::array a;
  for (const std::string& s : items) a.emplace_back(s);
  return json::serialize(a);
}

// The curve an ES algorithm signs with; empty for the RSA algorithms.
std::string_view curve_of(std::string_view alg) {
  if (alg == "ES256") return "P-256";
  if (alg == "ES384") return "P-384";
  if (alg == "ES512") return "P-521";
  return {};
}

// Tells if a key may check a signature made with alg. A missing "use" or "alg" in the key rules
// nothing out: an RSA key without "alg" serves both RS256 and PS256, while one marked RS256
// refuses PS256. EC keys must also match the curve.
bool fits(const json_web_key& key, std::string_view alg) {
  if (key.use == "enc" || (!key.alg.empty() && key.alg != alg)) return false;
  std::string_view curve = curve_of(alg);
  if (curve.empty()) return key.kty == "RSA";
  return key.kty == "EC" && key.crv == curve;
}

// The pointers lead into keys, which must outlive the result. An empty kid leaves only the fit to
// decide, so several keys may come back.
std::vector<const json_web_key*> candidates(const key_set& keys, const std::string& kid,
                                            std::string_view alg) {
  std::vector<const json_web_key*> out;
  for (const json_web_key& k : keys) {
    if ((kid.empty() || k.kid == kid) && fits(k, alg)) out.push_back(&k);
  }
  return out;
}

// Looks at ids only: a known id whose key doesn't fit the algorithm returns false and causes no
// refetch.
bool names_unknown_key(const key_set& keys, const std::string& kid) {
  return !kid.empty() && std::none_of(keys.begin(), keys.end(),
                                      [&](const json_web_key& k) { return k.kid == kid; });
}

// Copies the value, because cjose keeps ownership of the header's string. An absent header becomes
// empty, which matches no accepted algorithm.
std::string header_text(cjose_jws_t* jws, const char* name) {
  cjose_err err;
  const char* v = cjose_header_get(cjose_jws_get_protected(jws), name, &err);
  return v ? v : "";
}

// Values above INT64_MAX are capped, since a plain cast would turn them negative. A fraction is
// cut, so 1700000000.9 reads as 1700000000. Text such as "123" counts as absent.
std::optional<std::int64_t> number_member(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  if (!v) return std::nullopt;
  if (v->is_int64()) return v->get_int64();
  if (v->is_uint64())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(v->get_uint64(), INT64_MAX));
  if (v->is_double()) return static_cast<std::int64_t>(v->get_double());
  return std::nullopt;
}

// The payload's claims checked in order: issuer, audience and authorized party, expiry,
// not-before, nonce.
verify_result check_claims(std::string payload, const std::string& issuer,
                           const std::string& client_id, const std::string& nonce) {
  std::error_code ec;
  json::value v = json::parse(payload, ec);
  if (ec || !v.is_object()) return {{}, "oidc: malformed jwt payload: not a JSON object"};
  const json::object& o = v.get_object();

  id_token t;
  t.issuer = detail::text_member(o, "iss");
  if (t.issuer != issuer) {
    return {{},
            "oidc: id token issued by a different provider, expected " + detail::quoted(issuer) +
                " got " + detail::quoted(t.issuer)};
  }
  // The claim may be one string or a list; both end up in the vector, without entries that are not
  // text.
  if (const json::value* aud = o.if_contains("aud")) {
    if (aud->is_string()) t.audience.emplace_back(aud->get_string());
    if (aud->is_array()) {
      for (const json::value& a : aud->get_array()) {
        if (a.is_string()) t.audience.emplace_back(a.get_string());
      }
    }
  }
  if (std::find(t.audience.begin(), t.audience.end(), client_id) == t.audience.end()) {
    return {
        {},
        "oidc: expected audience " + detail::quoted(client_id) + " got " + quoted_list(t.audience)};
  }
  // A token meant for several parties must name us as the one it was issued to.
  t.authorized_party = detail::text_member(o, "azp");
  // A token for one party needs no "azp", but one that is present must match. For client "app",
  // the audience ["app","api"] without "azp" is refused, while "app" alone passes. A non-text
  // "azp" reads as empty and fails.
  if ((t.audience.size() > 1 || o.contains("azp")) && t.authorized_party != client_id) {
    return {{},
            "oidc: expected authorized party " + detail::quoted(client_id) + " got " +
                detail::quoted(t.authorized_party)};
  }
  const std::int64_t now = now_seconds();
  std::optional<std::int64_t> exp = number_member(o, "exp");
  if (!exp) return {{}, "oidc: id token has no expiry time (\"exp\")"};
  // A token is still accepted during the very second that "exp" names.
  if (now > *exp) return {{}, "oidc: token is expired (Token Expiry: " + utc_text(*exp) + ")"};
  if (std::optional<std::int64_t> nbf = number_member(o, "nbf");
      nbf && *nbf > now + not_before_allowance) {
    return {{},
            "oidc: current time " + utc_text(now) +
                " before the nbf (not before) time: " + utc_text(*nbf)};
  }
  t.nonce = detail::text_member(o, "nonce");
  // The lengths are compared first because CRYPTO_memcmp reads nonce.size() bytes from both sides;
  // its running time doesn't show where they differ. An empty nonce argument skips the check.
  if (!nonce.empty() && (t.nonce.size() != nonce.size() ||
                         CRYPTO_memcmp(t.nonce.data(), nonce.data(), nonce.size()) != 0)) {
    return {{}, t.nonce.empty() ? "oidc: id token has no nonce" : "oidc: id token nonce differs"};
  }
  t.expiry = *exp;
  t.subject = detail::text_member(o, "sub");
  t.payload = std::move(payload);
  return {std::move(t), {}};
}

}  // namespace

const std::vector<std::string>& supported_algorithms() {
  static const std::vector<std::string> algs{"RS256", "RS384", "RS512", "ES256", "ES384",
                                             "ES512", "PS256", "PS384", "PS512"};
  return algs;
}

// Repeats are dropped too: {"ES256", "HS256", "ES256"} gives {"ES256"}, and {"HS256"} gives
// {"RS256"}. The result is never empty.
std::vector<std::string> accepted_algorithms(const std::vector<std::string>& advertised) {
  std::vector<std::string> out;
  const auto& supported = supported_algorithms();
  for (const std::string& a : advertised) {
    if (std::find(supported.begin(), supported.end(), a) != supported.end() &&
        std::find(out.begin(), out.end(), a) == out.end()) {
      out.push_back(a);
    }
  }
  if (out.empty()) out.emplace_back("RS256");
  return out;
}

key_source remote_key_set(std::string jwks_uri) {
  // The lambda owns the URL. fetch_key_set takes its arguments by value, so its coroutine doesn't
  // depend on the lambda or on ctx staying alive.
  return
      [jwks_uri = std::move(jwks_uri)](const context& ctx) { return fetch_key_set(ctx, jwks_uri); };
}

id_token_verifier::id_token_verifier(std::string issuer, key_source keys, verifier_config config)
    : issuer_(std::move(issuer)), source_(std::move(keys)), config_(std::move(config)) {
  config_.supported_signing_algs = accepted_algorithms(config_.supported_signing_algs);
}

// Returns the cached set, or fetches when there is none or refresh is true. A failed fetch leaves
// the cache as it was. Calls that find it empty at the same time each fetch, and the last
// successful one to store its set wins.
asio::awaitable<key_set_result> id_token_verifier::keys(const context& ctx, bool refresh) const {
  if (!refresh) {
    std::lock_guard lock(mutex_);
    if (cached_) co_return key_set_result{*cached_, {}};
  }
  key_set_result fetched = co_await source_(ctx);
  if (fetched.value) {
    std::lock_guard lock(mutex_);
    cached_ = std::make_shared<const key_set>(*fetched.value);
  }
  co_return fetched;
}

asio::awaitable<verify_result> id_token_verifier::verify(context ctx, std::string raw,
                                                         std::string nonce) const {
  if (config_.client_id.empty())
    co_return verify_result{{}, "oidc: invalid configuration, no client id"};
  if (!raw.empty() && raw.front() == '{') {
    co_return verify_result{{}, "oidc: malformed jwt: only the compact serialization is accepted"};
  }
  if (std::count(raw.begin(), raw.end(), '.') != 2) {
    co_return verify_result{{},
                            "oidc: malformed jwt: compact JWS with exactly one signature expected"};
  }
  cjose_err err;
  jws_ptr jws(cjose_jws_import(raw.data(), raw.size(), &err), cjose_jws_release);
  if (!jws) co_return verify_result{{}, std::string("oidc: malformed jwt: ") + err.message};

  const std::string alg = header_text(jws.get(), CJOSE_HDR_ALG);
  const auto& accepted = config_.supported_signing_algs;
  // The token names its own algorithm, so it is held to the configured list before a key is
  // chosen; "none" is never in that list.
  if (std::find(accepted.begin(), accepted.end(), alg) == accepted.end()) {
    co_return verify_result{{},
                            "oidc: id token signed with unsupported algorithm, expected " +
                                quoted_list(accepted) + " got " + detail::quoted(alg)};
  }
  const std::string kid = header_text(jws.get(), CJOSE_HDR_KID);

  // Read before keys runs, because a set fetched by this very call is already fresh: without the
  // flag, an unknown key id on first use would cause two fetches in a row.
  bool cache_was_empty;
  {
    std::lock_guard lock(mutex_);
    cache_was_empty = !cached_;
  }
  key_set_result keys = co_await this->keys(ctx, false);
  if (keys.value && !cache_was_empty && names_unknown_key(*keys.value, kid)) {
    keys = co_await this->keys(ctx, true);
  }
  // A failed refresh ends the call here too, though the old set stays cached for later tokens.
  if (!keys.value) co_return verify_result{{}, keys.error};

  const auto usable = candidates(*keys.value, kid, alg);
  if (usable.empty()) {
    co_return verify_result{{},
                            "oidc: failed to verify signature: no " + alg + " key" +
                                (kid.empty() ? "" : " with id " + detail::quoted(kid)) +
                                " in the provider's key set"};
  }
  bool verified = false;
  std::string failure;
  // Without a key id several keys may fit, so each is tried until one verifies; the error reports
  // the last failure.
  for (const json_web_key* key : usable) {
    verified = cjose_jws_verify(jws.get(), key->jwk.get(), &err);
    if (verified) break;
    failure = err.message ? err.message : "invalid signature";
  }
  if (!verified) co_return verify_result{{}, "oidc: failed to verify signature: " + failure};

  uint8_t* plaintext = nullptr;
  size_t length = 0;
  if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &length, &err)) {
    co_return verify_result{{}, std::string("oidc: malformed jwt payload: ") + err.message};
  }
  // The plaintext buffer belongs to jws, so the claims get a copy of their own.
  co_return check_claims(std::string(reinterpret_cast<const char*>(plaintext), length), issuer_,
                         config_.client_id, nonce);
}

// A non-empty list in the config replaces the advertised one and isn't combined with it; the
// constructor filters whichever is used.
std::shared_ptr<const id_token_verifier> make_verifier(const provider& p, verifier_config config) {
  if (config.supported_signing_algs.empty())
    config.supported_signing_algs = p.id_token_signing_algs;
  return std::make_shared<const id_token_verifier>(p.issuer, remote_key_set(p.jwks_uri),
                                                   std::move(config));
}

}  // namespace platform::oidc
