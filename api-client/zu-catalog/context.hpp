// The call context that every operation takes: values under the three credential keys.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "api-client/zu-catalog/error.hpp"

namespace swagger {

// The key of a value carried in a call context.
class contextKey {
 public:
  explicit constexpr contextKey(std::string_view text) : text_(text) {}
  std::string String() const { return "auth " + std::string(text_); }
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// Under ContextOAuth2: a source of OAuth 2.0 tokens.
inline constexpr contextKey ContextOAuth2{"token"};
// Under ContextBasicAuth: a BasicAuth record.
inline constexpr contextKey ContextBasicAuth{"basic"};
// Under ContextAccessToken: a bearer access token as std::string.
inline constexpr contextKey ContextAccessToken{"accesstoken"};

// Under ContextDeadline: a std::chrono::steady_clock::time_point by which every call made with
// the context has its answer or fails as timed out, whatever the client's own timeout.
inline constexpr contextKey ContextDeadline{"deadline"};
// Under ContextTraceparent: a W3C Trace Context traceparent value (std::string), sent with
// every call so that the catalog's logs meet the caller's.
inline constexpr contextKey ContextTraceparent{"traceparent"};

// Credentials for HTTP Basic authorization; never sent as a body.
struct BasicAuth {
  std::string UserName;
  std::string Password;
};

struct OAuth2Token {
  std::string AccessToken;
  std::string TokenType;  // "Bearer" when empty
};

struct TokenResult {
  OAuth2Token token;
  Error err;
};

// Asked for the current token on every request.
using TokenSource = std::function<TokenResult()>;

class Context {
 public:
  // A copy of this context with `value` under `key`. A value of another type than the key
  // expects is carried but ignored.
  Context WithValue(const contextKey& key, std::any value) const {
    Context c = *this;
    c.values_.insert_or_assign(std::string(key.text()), std::move(value));
    return c;
  }
  // The value under `key`, null when there is none.
  const std::any* Value(const contextKey& key) const {
    auto it = values_.find(key.text());
    return it == values_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, std::any, std::less<>> values_;
};

// The empty context: no values.
inline Context Background() { return {}; }

}  // namespace swagger
