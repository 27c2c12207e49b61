// The portal's process-wide settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace models {

struct Config {
  std::string ZuCatalogUrl;    // host:port of the catalog service, no scheme, no path
  std::string ZuCatalogToken;  // sent verbatim in the authorization header; may be empty
  // How long one catalog call, and all the calls of one page together, may take.
  std::chrono::seconds ZuCatalogTimeout{10};
  // The log names a catalog fault once per this interval at most, with the count held back.
  // Not a setting: the tests that count warnings make it zero.
  std::chrono::milliseconds CatalogWarningInterval{std::chrono::seconds(10)};
};

// The one Config of the process, created empty on first use; only the start-up reads it.
Config& GetConfig();

// Settings of the pages and the sign-in, read from the same layered sources at start.
struct PortalSettings {
  std::string Website = "https://www.example.org";
  std::string Email = "contact@example.org";
  std::string Operator = "Example Research Infrastructure";  // publishes the DCAT-AP catalog
  std::string OidcIssuerHost = "127.0.0.1";    // issuer http://<host>:5556/dex
  std::string OidcRedirectHost = "127.0.0.1";  // redirect http://<host>:8080/oidc-callback
  std::string OidcIssuerUrl;                   // the whole issuer; empty: built from OidcIssuerHost
  std::string OidcRedirectUrl;  // the whole redirect URL; empty: built from OidcRedirectHost
  std::string OidcClientSecret;                // never logged
  std::uint64_t WorkflowSaveLimit = 8 * 1024 * 1024;  // bytes of one save's body at most
  // Seals the pending sign-in cookie; empty: a key drawn at start. Instances
  // behind one address must share it. Never logged.
  std::string OidcPendingKey;
  std::string PortalUrl;  // the portal as browsers reach it, no trailing "/"; empty: derived
  // Where workflow saves keep the latest graph; relative paths start at the working directory.
  // Instances that share one file take turns by its lock file, "<GraphFile>.lock", beside it.
  std::string GraphFile = "graph.xml";
  // Users' own work (store/): where it is kept, and what one account may keep.
  std::string Database = "sqlite:zuscout.db";
  unsigned DatabaseConnections = 4;
  std::int64_t WorkflowVersionsKept = 50;
  std::int64_t AccountMaxWorkflows = 100;
  std::int64_t AccountMaxVersions = 5000;
  std::int64_t AccountMaxBytes = 64ll << 20;
};

PortalSettings& GetPortalSettings();

// The sign-in provider's issuer: OidcIssuerUrl, or http://<issuer host>:5556/dex.
std::string IssuerURL(const PortalSettings& site);
// Its origin (scheme, host and port), where sign-out forms post.
std::string IssuerOrigin(const PortalSettings& site);

// Where the sign-in provider sends browsers back: OidcRedirectUrl, or
// http://<redirect host>:8080/oidc-callback.
std::string RedirectURL(const PortalSettings& site);
// Its origin: the portal as browsers reach it.
std::string RedirectOrigin(const PortalSettings& site);

// The portal's address for absolute links (canonical links, the sitemap): PortalUrl, or
// http://<OidcRedirectHost>:8080, where the sign-in already expects browsers to reach it.
std::string PortalAddress(const PortalSettings& site);

}  // namespace models
