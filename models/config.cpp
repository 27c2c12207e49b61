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

std::string IssuerOrigin(const PortalSettings& site) {
  return "http://" + site.OidcIssuerHost + ":5556";
}

std::string RedirectOrigin(const PortalSettings& site) {
  return "http://" + site.OidcRedirectHost + ":8080";
}

std::string PortalAddress(const PortalSettings& site) {
  std::string url = site.PortalUrl.empty() ? RedirectOrigin(site) : site.PortalUrl;
  while (url.ends_with('/')) url.pop_back();
  return url;
}

}  // namespace models
