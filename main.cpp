// The portal's entry: program initialisation, the configuration, the catalog client, the
// web server's features, then the server until the process is ended.
#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "platform/conf/layered.hpp"
#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "routers/router.hpp"
#include "views/templating.hpp"

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* default_config_file = "/etc/zu/search.json";
constexpr const char* local_config_file = "./search.json";

// glibc's per-thread caches of freed blocks are never handed back by malloc_trim: after a burst
// of connections each server thread's cache pins pages all over the heap, keeping the resident
// size up long after the load. Without them the periodic trim brings it down. The setting is
// read only when a process starts, so the program starts itself once more with it. Tunables an
// operator set (even an empty GLIBC_TUNABLES, as for running under valgrind) stand as they are.
void restart_without_thread_caches(char** argv) {
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  std::array<char, PATH_MAX> self{};
  const auto n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return;
  if (::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1) != 0) return;
  ::execv(self.data(), argv);
  ::unsetenv("GLIBC_TUNABLES");  // exec failed: go on as started
}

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

  log::info("Value for zu-catalog url : " + config.ZuCatalogUrl);
  if (portal.OidcClientSecret.empty()) log::warning("oidc-client-secret is not set: sign-in will fail");
}

int main(int, char** argv) {
  restart_without_thread_caches(argv);
  // Program initialisation: the web server's settings, the route table, the template functions.
  std::string error;
  auto settings = platform::web::load_settings(error);
  if (!settings) {
    platform::log::critical("Unable to read conf/app.conf: " + error);
    return EXIT_FAILURE;
  }
  auto app = std::make_unique<platform::web::application>(std::move(*settings));
  routers::Init(app->routes());
  views::RegisterFunctions(app->functions());

  loadConfig();
  swagger::CreateZUCatalogAPI();

  auto& web = app->config();
  web.sessions_on = true;
  web.favicon_mapping = true;
  web.directory_listings = true;
  web.static_mappings.push_back({"/swagger", "swagger"});
  return app->run();
}
