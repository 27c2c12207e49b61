#include "platform/web/cross_site.hpp"

#include <boost/url/parse.hpp>

#include "platform/text/ascii.hpp"

namespace platform::web {

namespace bhttp = http::beast::http;

namespace {

// An Origin is a scheme and an authority; the request's own origin is told by its Host, and by
// the scheme when known: the portal may sit behind a proxy that speaks another scheme to the
// browser.
bool origin_differs(std::string_view origin, std::string_view host, std::string_view own_scheme) {
  auto parsed = boost::urls::parse_absolute_uri(origin);
  if (!parsed || !parsed->has_authority() || !parsed->encoded_path().empty() || parsed->has_query())
    return true;
  const auto scheme = parsed->scheme();
  if (!text::iequals(scheme, "http") && !text::iequals(scheme, "https")) return true;
  if (!own_scheme.empty() && !text::iequals(scheme, own_scheme)) return true;
  return !text::iequals(parsed->encoded_authority(), host);
}

}  // namespace

bool is_cross_site(const bhttp::request_header<>& head, std::string_view scheme) {
  if (auto site = head.find("Sec-Fetch-Site"); site != head.end()) {
    return !text::iequals(site->value(), "same-origin") && !text::iequals(site->value(), "none");
  }
  if (auto origin = head.find(bhttp::field::origin); origin != head.end()) {
    return origin_differs(origin->value(), head[bhttp::field::host], scheme);
  }
  return false;
}

failure cross_site_refusal() {
  return {403,
          i18n::N_("Forbidden"),
          i18n::N_("This request came from another site. Changes are taken only from the portal's "
                   "own pages."),
          {}};
}

}  // namespace platform::web
