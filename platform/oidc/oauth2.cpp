/*
 * Builds the URL that sends a browser to the provider, then trades the returned code for a token.
 * exchange picks the client authentication style and runs round_trip, which posts the form and
 * passes any answer to decode_token. Failures come back as text in token_result, with unreachable
 * set only when the client got no response. The one state shared between calls is the process-wide
 * table of styles that worked, keyed by token URL and guarded by its own mutex.
 */
#include "platform/oidc/oauth2.hpp"

#include "platform/http/codec.hpp"
#include "platform/oidc/json_text.hpp"
#include "platform/text/base64.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <map>
#include <mutex>

namespace platform::oidc {

namespace json = boost::json;

namespace {

// The client authentication style that worked, per token URL, for the process's life.
class style_memory {
 public:
  // auto_detect doubles as "nothing known yet", which sends exchange into its two attempts.
  auth_style get(const std::string& token_url) {
    std::lock_guard lock(mutex_);
    auto it = styles_.find(token_url);
    return it == styles_.end() ? auth_style::auto_detect : it->second;
  }
  void set(const std::string& token_url, auth_style style) {
    std::lock_guard lock(mutex_);
    styles_[token_url] = style;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, auth_style> styles_;
};

// A function-local static is created on first use, and the language makes that initialization
// thread-safe.
style_memory& remembered_styles() {
  static style_memory memory;
  return memory;
}

// The provider's own explanation of a refused exchange, when it gave one.
std::string refusal_reason(std::string_view body) {
  std::error_code ec;
  json::value v = json::parse(body, ec);
  if (ec || !v.is_object()) return {};
  std::string code = detail::text_member(v.get_object(), "error");
  if (code.empty()) return {};
  std::string description = detail::text_member(v.get_object(), "error_description");
  // An error of invalid_grant described as expired gives : "invalid_grant" "expired", ready to
  // follow the status text. A body that is not a JSON object, or has no error text, adds nothing.
  return ": " + detail::quoted(code) +
         (description.empty() ? "" : " " + detail::quoted(description));
}

token_result decode_token(const http::client_response& response) {
  if (response.status < 200 || response.status > 299) {
    return {{},
            "oauth2: cannot fetch token: " + response.status_text + refusal_reason(response.body)};
  }
  std::error_code ec;
  json::value v = json::parse(response.body, ec);
  if (ec) return {{}, "oauth2: cannot parse token response: " + ec.message()};
  if (!v.is_object()) return {{}, "oauth2: cannot parse token response: not a JSON object"};
  token t;
  // Moved first, so the members below must be read from t.raw; v no longer holds them.
  t.raw = std::move(v.get_object());
  t.access_token = detail::text_member(t.raw, "access_token");
  t.token_type = detail::text_member(t.raw, "token_type");
  t.refresh_token = detail::text_member(t.raw, "refresh_token");
  // Only the access token is required. A missing token_type or refresh_token just stays empty.
  if (t.access_token.empty()) return {{}, "oauth2: server response missing access_token"};
  return {std::move(t), {}};
}

// The parameters are references held across a suspension, so they must live until the coroutine
// ends. exchange ensures this by awaiting it directly with values from its own frame.
asio::awaitable<token_result> round_trip(const context& ctx, const oauth2_config& config,
                                         const std::string& code, const std::string& verifier,
                                         auth_style style) {
  http::form_values form{{"grant_type", {"authorization_code"}},
                         {"code", {code}},
                         {"redirect_uri", {config.redirect_url}}};
  if (!verifier.empty()) form["code_verifier"] = {verifier};
  http::client_request req;
  req.method = "POST";
  req.url = config.endpoint.token_url;
  req.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  if (style == auth_style::in_params) {
    form["client_id"] = {config.client_id};
    form["client_secret"] = {config.client_secret};
  } else {
    // Each half is escaped before joining, so a colon inside the identifier is not taken for the
    // separator.
    req.headers.emplace_back(
        "Authorization", "Basic " + text::base64_encode(http::query_escape(config.client_id) + ":" +
                                                        http::query_escape(config.client_secret)));
  }
  // Encoded last, because the in_params branch still adds fields to the form.
  req.body = http::form_encode(form);
  req.has_body = true;
  http::client_result res = co_await ctx.client->send(std::move(req));
  if (!res.ok()) co_return token_result{{}, "oauth2: cannot fetch token: " + res.error, true};
  co_return decode_token(*res.response);
}

}  // namespace

// Null when the answer has no such member. The pointer leads into raw, so it must not outlive the
// token.
const json::value* token::extra(std::string_view name) const { return raw.if_contains(name); }

std::string oauth2_config::auth_code_url(std::string_view state, std::string_view nonce,
                                         std::string_view code_challenge) const {
  std::string scope;
  // Joins with single spaces: openid and email become "openid email".
  for (const std::string& s : scopes) scope += (scope.empty() ? "" : " ") + s;
  http::form_values params{{"response_type", {"code"}},
                           {"client_id", {client_id}},
                           {"redirect_uri", {redirect_url}},
                           {"scope", {scope}},
                           {"state", {std::string(state)}}};
  if (!nonce.empty()) params["nonce"] = {std::string(nonce)};
  if (!code_challenge.empty()) {
    params["code_challenge"] = {std::string(code_challenge)};
    params["code_challenge_method"] = {"S256"};
  }
  // An auth_url that already has a query is extended: "/authorize?tenant=1" continues with "&",
  // while "/authorize" gets "?".
  const char* joiner = endpoint.auth_url.find('?') == std::string::npos ? "?" : "&";
  return endpoint.auth_url + joiner + http::form_encode(params);
}

asio::awaitable<token_result> oauth2_config::exchange(context ctx, std::string code,
                                                      std::string code_verifier) const {
  if (code.empty())
    co_return token_result{{}, "oauth2: cannot fetch token: the authorization code is empty"};
  // A style set in the configuration wins over the remembered one. Either way a known style gets a
  // single attempt, with no fallback to the other.
  const auth_style style = endpoint.style == auth_style::auto_detect
                               ? remembered_styles().get(endpoint.token_url)
                               : endpoint.style;
  if (style != auth_style::auto_detect)
    co_return co_await round_trip(ctx, *this, code, code_verifier, style);

  token_result first = co_await round_trip(ctx, *this, code, code_verifier, auth_style::in_header);
  if (first.value) {
    remembered_styles().set(endpoint.token_url, auth_style::in_header);
    co_return first;
  }
  // Reached after any failure of the first attempt, a refusal or no answer alike. The caller gets
  // this second outcome, and the first error is discarded. When both fail nothing is remembered,
  // so the next exchange tries both again.
  token_result second = co_await round_trip(ctx, *this, code, code_verifier, auth_style::in_params);
  if (second.value) remembered_styles().set(endpoint.token_url, auth_style::in_params);
  co_return second;
}

}  // namespace platform::oidc
