// The whole portal put together: the one place that knows every part of it. The program's
// entry, the in-process test portal and the fuzz targets all build it here.
#pragma once

#include <filesystem>
#include <memory>

#include "models/config.hpp"
#include "platform/web/application.hpp"

namespace portal {

// The portal on the web server's settings: its routes, template functions, site frame and
// failure pages, sessions, static files (/static, /swagger, /favicon.ico, /robots.txt), the
// security headers of every answer, /healthz, /readyz (the catalog answers) and /metrics, and
// the shared catalog client built from config. Templates and static
// files are read from views/, static/ and swagger/ under deployment (empty: the working
// directory). Sign-in reads its settings from site, which must be the process-wide record.
std::unique_ptr<platform::web::application> BuildPortal(platform::web::settings web,
                                                        const models::Config& config,
                                                        const models::PortalSettings& site,
                                                        const std::filesystem::path& deployment = {});

}  // namespace portal
