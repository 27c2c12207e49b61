#include "portal/assembly.hpp"

#include <utility>

#include "api-client/zu-catalog/client.hpp"
#include "routers/router.hpp"
#include "views/site_frame.hpp"
#include "views/templating.hpp"

namespace portal {

std::unique_ptr<platform::web::application> BuildPortal(platform::web::settings web,
                                                        const models::Config& config,
                                                        const models::PortalSettings& site,
                                                        const std::filesystem::path& deployment) {
  web.view_path = deployment / "views";
  web.static_mappings = {{"/static", deployment / "static"}, {"/swagger", deployment / "swagger"}};
  web.sessions_on = true;
  web.favicon_mapping = true;
  web.directory_listings = true;
  web.compression = true;
  web.failure_template = "error.tpl";

  auto app = std::make_unique<platform::web::application>(std::move(web));
  routers::Init(app->routes());
  views::RegisterFunctions(app->functions());
  views::RegisterAssetFunction(app->functions(), [&web = *app](std::string_view url_path) {
    return web.stamped_path(url_path);
  });
  app->set_page_frame(views::SiteFrame(site));
  swagger::CreateZUCatalogAPI(config.ZuCatalogUrl, config.ZuCatalogToken);
  return app;
}

}  // namespace portal
