#include "api-client/zu-catalog/client.hpp"

namespace swagger {

void CreateZUCatalogAPI(const std::string& zuCatalogUrl, const std::string& zuCatalogToken) {
  auto cfg = std::make_shared<Configuration>();
  cfg->BasePath = "http://" + zuCatalogUrl + "/v1";
  // The token goes out verbatim, without a scheme word, even when empty.
  cfg->DefaultHeader["authorization"] = zuCatalogToken;
  ZUCatalogAPI = std::make_shared<APIClient>(std::move(cfg));
}

}  // namespace swagger
