// The whole portal put together: the one place that knows every part of it. The program's
// entry, the in-process test portal and the fuzz targets all build it here.
#pragma once

#include <filesystem>
#include <memory>

#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "platform/web/application.hpp"
#include "store/work_store.hpp"

namespace portal {

// The portal on the web server's settings: its services (portal/services.hpp) made from
// config, site and the catalog client, which the application keeps; its routes, template
// functions, site frame and failure pages, sessions, static files (/static, /swagger,
// /favicon.ico, /robots.txt), the security headers of every answer, /healthz, /readyz (the
// catalog answers) and /metrics. Templates and static files are read from views/, static/ and
// swagger/ under deployment (empty: the working directory), the compiled message catalogs of
// the pages' languages, and the editor's texts in them (/static/i18n/<lang>.json), from catalogs
// (empty: locale/ there). Users' own work is kept in store (null: the pages that need it answer
// 503).
std::unique_ptr<platform::web::application> BuildPortal(
    platform::web::settings web, const models::Config& config, const models::PortalSettings& site,
    std::shared_ptr<swagger::APIClient> catalog, const std::filesystem::path& deployment = {},
    const std::filesystem::path& catalogs = {}, std::shared_ptr<store::work_store> store = nullptr);

// The store the `database` setting names, opened and brought up to date with the account
// limits of site; an error (a database newer than this program included) as the store says.
store::result<std::unique_ptr<store::work_store>> OpenStore(const models::PortalSettings& site);

}  // namespace portal
