/*
 * Builds the well-known configuration URL from an issuer, fetches it through the context's HTTP
 * client and turns the JSON into a provider. discover handles transport and status, then hands the
 * body to parse_discovery, which stops at the first broken rule. Failures travel as text in the
 * result, with an empty value.
 */
#include "platform/oidc/discovery.hpp"

#include "platform/oidc/json_text.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace platform::oidc {

namespace json = boost::json;

discovery_result parse_discovery(std::string_view document, const std::string& issuer) {
  std::error_code ec;
  json::value doc = json::parse(document, ec);
  if (ec) return {{}, "oidc: failed to decode provider discovery object: " + ec.message()};
  if (!doc.is_object()) return {{}, "oidc: provider discovery object is not a JSON object"};
  const json::object& o = doc.get_object();

  provider p;
  // The issuer is checked before the rest is read, byte for byte: "a/" and "a" differ, and a
  // document that names another issuer is refused.
  p.issuer = detail::text_member(o, "issuer");
  if (p.issuer != issuer) {
    return {{},
            "oidc: issuer did not match the issuer returned by provider, expected " +
                detail::quoted(issuer) + " got " + detail::quoted(p.issuer)};
  }
  p.authorization_endpoint = detail::text_member(o, "authorization_endpoint");
  p.token_endpoint = detail::text_member(o, "token_endpoint");
  p.jwks_uri = detail::text_member(o, "jwks_uri");
  // Left out of the loop below, since a provider without it is accepted.
  p.end_session_endpoint = detail::text_member(o, "end_session_endpoint");
  for (auto [key, member] :
       {std::pair{"authorization_endpoint", &p.authorization_endpoint},
        std::pair{"token_endpoint", &p.token_endpoint}, std::pair{"jwks_uri", &p.jwks_uri}}) {
    if (member->empty()) {
      return {{}, std::string("oidc: provider discovery object has no \"") + key + "\""};
    }
  }
  if (auto it = o.find("id_token_signing_alg_values_supported"); it != o.end()) {
    if (!it->value().is_array()) {
      return {{}, "oidc: \"id_token_signing_alg_values_supported\" is not a list"};
    }
    // Entries that are not text are skipped; an absent list leaves the vector empty, which is no
    // error.
    for (const json::value& alg : it->value().get_array()) {
      if (alg.is_string()) p.id_token_signing_algs.emplace_back(alg.get_string());
    }
  }
  return {std::move(p), {}};
}

asio::awaitable<discovery_result> discover(context ctx, std::string issuer) {
  // Only the copy loses its slash, so "a/" gives "a/.well-known/openid-configuration" without a
  // double slash, while the later comparison still uses "a/".
  std::string base = issuer;
  if (!base.empty() && base.back() == '/') base.pop_back();
  http::client_request req;
  req.url = base + "/.well-known/openid-configuration";
  http::client_result res = co_await ctx.client->send(std::move(req));
  if (!res.ok())
    co_return discovery_result{{}, "oidc: failed to get provider configuration: " + res.error};
  if (res.response->status != 200) {
    co_return discovery_result{{},
                               "oidc: provider configuration answered " +
                                   res.response->status_text + ": " +
                                   detail::excerpt(res.response->body)};
  }
  co_return parse_discovery(res.response->body, issuer);
}

}  // namespace platform::oidc
