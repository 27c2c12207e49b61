#include "models/config.hpp"

namespace models {

// Function-local statics: creation is thread-safe, so concurrent first calls make one record.
Config& GetConfig() {
  static Config config;
  return config;
}

PortalSettings& GetPortalSettings() {
  static PortalSettings settings;
  return settings;
}

namespace {

// "https://login.example.org/realms/x" -> "https://login.example.org": the settings' URLs are
// checked to be absolute when read.
std::string OriginOf(const std::string& url) {
  const auto authority = url.find("://");
  if (authority == std::string::npos) return url;
  return url.substr(0, url.find('/', authority + 3));
}

}  // namespace

std::string IssuerURL(const PortalSettings& site) {
  return site.OidcIssuerUrl.empty() ? "http://" + site.OidcIssuerHost + ":5556/dex"
                                    : site.OidcIssuerUrl;
}

std::string IssuerOrigin(const PortalSettings& site) { return OriginOf(IssuerURL(site)); }

std::string RedirectURL(const PortalSettings& site) {
  return site.OidcRedirectUrl.empty() ? "http://" + site.OidcRedirectHost + ":8080/oidc-callback"
                                      : site.OidcRedirectUrl;
}

std::string RedirectOrigin(const PortalSettings& site) { return OriginOf(RedirectURL(site)); }

std::string PortalAddress(const PortalSettings& site) {
  std::string url = site.PortalUrl.empty() ? RedirectOrigin(site) : site.PortalUrl;
  while (url.ends_with('/')) url.pop_back();
  return url;
}

}  // namespace models
