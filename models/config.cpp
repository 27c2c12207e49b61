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

}  // namespace models
