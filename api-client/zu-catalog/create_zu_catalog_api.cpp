#include "api-client/zu-catalog/client.hpp"

namespace swagger {

std::shared_ptr<APIClient> MakeZUCatalogAPI(const std::string& zuCatalogUrl,
                                            const std::string& zuCatalogToken) {
  auto cfg = std::make_shared<Configuration>();
  cfg->BasePath = "http://" + zuCatalogUrl + "/v1";
  // The token goes out verbatim, without a scheme word, even when empty.
  cfg->DefaultHeader["authorization"] = zuCatalogToken;
  return std::make_shared<APIClient>(std::move(cfg));
}

void CreateZUCatalogAPI(const std::string& zuCatalogUrl, const std::string& zuCatalogToken) {
  ZUCatalogAPI = MakeZUCatalogAPI(zuCatalogUrl, zuCatalogToken);
}

}  // namespace swagger
