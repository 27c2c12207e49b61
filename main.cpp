// The portal's start-up: the web server's settings, the portal's configuration, the portal
// built from both, then the server until the process is ended.
#include <cstdlib>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "models/config_table.hpp"
#include "platform/conf/layered.hpp"
#include "platform/log/log.hpp"
#include "platform/ops/process_metrics.hpp"
#include "portal/assembly.hpp"
#include "routers/router.hpp"

// POSIX has the program declare this array itself; a null entry ends it, which is where
// environment_layer stops.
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
  models::ConfigTargets targets{config, models::GetPortalSettings()};
  for (const auto& warning : models::ConfigTable().read(layers, targets)) log::warning(warning);

  log::info("Value for zu-catalog url : " + config.ZuCatalogUrl);
  if (targets.Site.OidcClientSecret.empty())
    log::warning("oidc-client-secret is not set: sign-in will fail");
}

int main() {
  std::string error;
  auto web = platform::web::load_settings(error);
  if (!web) {
    platform::log::critical("Unable to read conf/app.conf: " + error);
    return EXIT_FAILURE;
  }
  platform::web::configure_log(*web);
  // The route table's registration begins at initialisation, before the configuration's lines;
  // its routes follow once the settings they take (the save's body limit) are read.
  routers::RemoveCommentsFile();
  loadConfig();
  platform::ops::set_build_info("zuscout", ZUSCOUT_VERSION);
  const models::Config& config = models::GetConfig();
  swagger::CreateZUCatalogAPI(config.ZuCatalogUrl, config.ZuCatalogToken);
  swagger::ZUCatalogAPI->cfg->Timeout = config.ZuCatalogTimeout;
  // Users' own work: the start stops when its database cannot be opened or is newer than
  // this program, rather than serving pages that would all fail.
  auto opened = portal::OpenStore(models::GetPortalSettings());
  if (!opened) {
    platform::log::critical("Unable to open the database (" + models::GetPortalSettings().Database +
                            "): " + opened.error().message);
    return EXIT_FAILURE;
  }
  std::shared_ptr<store::work_store> work = std::move(*opened);
  auto app = portal::BuildPortal(std::move(*web), config, models::GetPortalSettings(),
                                 swagger::ZUCatalogAPI, {}, {}, std::move(work));
  return app->run();
}
