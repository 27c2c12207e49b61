/*
 * Downloads a JWK Set and imports its usable RSA and EC keys into cjose handles. fetch_key_set
 * passes the body of a 200 answer to parse_key_set, which fails only when the document is
 * unreadable or has no list; a key it can't use is dropped without an error.
 */
#include "platform/oidc/key_set.hpp"

#include "platform/oidc/json_text.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace platform::oidc {

namespace json = boost::json;

key_set_result parse_key_set(std::string_view document) {
  std::error_code ec;
  json::value doc = json::parse(document, ec);
  if (ec) return {{}, "oidc: failed to decode keys: " + ec.message()};
  const json::value* keys = doc.is_object() ? doc.get_object().if_contains("keys") : nullptr;
  if (!keys || !keys->is_array()) return {{}, "oidc: failed to decode keys: no \"keys\" list"};

  // A list with no usable key still gives a set, so callers must cope with a value that holds no
  // keys.
  key_set set;
  for (const json::value& k : keys->get_array()) {
    if (!k.is_object()) continue;
    const json::object& o = k.get_object();
    json_web_key key{detail::text_member(o, "kid"), detail::text_member(o, "kty"),
                     detail::text_member(o, "crv"), detail::text_member(o, "alg"),
                     detail::text_member(o, "use"), nullptr};
    if (key.kty != "RSA" && key.kty != "EC") continue;
    // cjose parses JSON text itself, so the one object is written back out for it.
    const std::string text = json::serialize(o);
    cjose_err err;
    cjose_jwk_t* jwk = cjose_jwk_import(text.data(), text.size(), &err);
    if (!jwk) continue;
    // Copies of the key share the cjose handle, and the deleter releases it with the last of them.
    key.jwk.reset(jwk, cjose_jwk_release);
    set.push_back(std::move(key));
  }
  return {std::move(set), {}};
}

asio::awaitable<key_set_result> fetch_key_set(context ctx, std::string url) {
  http::client_request req;
  req.url = std::move(url);
  http::client_result res = co_await ctx.client->send(std::move(req));
  if (!res.ok()) co_return key_set_result{{}, "oidc: failed to fetch keys: " + res.error};
  if (res.response->status != 200) {
    co_return key_set_result{{},
                             "oidc: get keys failed: " + res.response->status_text + ": " +
                                 detail::excerpt(res.response->body)};
  }
  co_return parse_key_set(res.response->body);
}

}  // namespace platform::oidc
