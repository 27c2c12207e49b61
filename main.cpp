// The portal's start-up: the web server's settings, the portal's configuration, the portal
// built from both, then the server until the process is ended.
#include "models/config.hpp"
#include "platform/conf/layered.hpp"
#include "platform/log/log.hpp"
#include "portal/assembly.hpp"
#include "routers/router.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

constexpr const char* default_config_file = "/etc/zu/search.json";
constexpr const char* local_config_file = "./search.json";

}  // namespace

void loadConfig() {
  namespace log = platform::log;
  platform::conf::layered layers;
  auto env_layer = platform::conf::environment_layer("ZUSCOUT_", "_", environ);

  auto default_file = platform::conf::read_json_object_file(default_config_file);
  if (default_file) log::info(std::string("Config file found : ") + default_config_file);
  auto local_file = platform::conf::read_json_object_file(local_config_file);
  if (local_file) log::info("Local config file found ./search.json, overriding default file");
  if (!default_file && !local_file) log::info("No config file found, using env");

  // The local file ranks above the default file, as its message says; the environment is on top.
  if (default_file) layers.push(std::move(*default_file));
  if (local_file) layers.push(std::move(*local_file));
  layers.push(std::move(env_layer));

  auto& config = models::GetConfig();
  config.ZuCatalogUrl = layers.text("zu-catalog", "127.0.0.1:49618");
  config.ZuCatalogToken = layers.text("zu-catalog-token", "");

  auto& portal = models::GetPortalSettings();
  portal.Website = layers.text("website", portal.Website);
  portal.Email = layers.text("email", portal.Email);
  portal.OidcIssuerHost = layers.text("oidc-issuer-host", portal.OidcIssuerHost);
  portal.OidcRedirectHost = layers.text("oidc-redirect-host", portal.OidcRedirectHost);
  portal.OidcClientSecret = layers.text("oidc-client-secret", "");
  const std::string save_limit = layers.text("workflow-save-limit", "");
  if (!save_limit.empty()) {
    std::uint64_t bytes = 0;
    const auto [end, ec] = std::from_chars(save_limit.data(), save_limit.data() + save_limit.size(), bytes);
    if (ec == std::errc{} && end == save_limit.data() + save_limit.size() && bytes > 0) {
      portal.WorkflowSaveLimit = bytes;
    } else {
      log::warning("workflow-save-limit \"" + save_limit + "\" is not a number of bytes: keeping " +
                   std::to_string(portal.WorkflowSaveLimit));
    }
  }
  portal.OidcPendingKey = layers.text("oidc-pending-key", "");
  portal.PortalUrl = layers.text("portal-url", "");
  const std::string graph_file = layers.text("graph-file", "");
  if (!graph_file.empty()) portal.GraphFile = graph_file;

  log::info("Value for zu-catalog url : " + config.ZuCatalogUrl);
  if (portal.OidcClientSecret.empty()) log::warning("oidc-client-secret is not set: sign-in will fail");
}

int main() {
  std::string error;
  auto web = platform::web::load_settings(error);
  if (!web) {
    platform::log::critical("Unable to read conf/app.conf: " + error);
    return EXIT_FAILURE;
  }
  // The route table's registration begins at initialisation, before the configuration's lines;
  // its routes follow once the settings they take (the save's body limit) are read.
  routers::RemoveCommentsFile();
  loadConfig();
  auto app = portal::BuildPortal(std::move(*web), models::GetConfig(), models::GetPortalSettings());
  return app->run();
}
