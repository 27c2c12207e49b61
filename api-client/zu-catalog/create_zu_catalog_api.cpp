#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"

namespace swagger {

void CreateZUCatalogAPI() {
  const models::Config& config = models::GetConfig();
  auto cfg = std::make_shared<Configuration>();
  cfg->BasePath = "http://" + config.ZuCatalogUrl + "/v1";
  // The token goes out verbatim, without a scheme word, even when empty.
  cfg->DefaultHeader["authorization"] = config.ZuCatalogToken;
  ZUCatalogAPI = std::make_shared<APIClient>(std::move(cfg));
}

}  // namespace swagger
