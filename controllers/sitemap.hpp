// What search engines read: /sitemap.xml (split into /sitemaps/<n>.xml past the file limit),
// built from the catalog's answer to the empty word and kept a few minutes, and /robots.txt.
#pragma once

#include <vector>

#include "controllers/portal_controller.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

class SitemapController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "SitemapController";
  asio::awaitable<void> GetIndex();
  asio::awaitable<void> GetPart(std::string part);
  // The crawling rules and where the sitemap is; a deployment's own robots.txt (in the
  // working directory, served as a static file) takes its place.
  asio::awaitable<void> GetRobots();

  // Routes relative to the site's root.
  static std::vector<platform::web::declared_route<SitemapController>> Declarations();

 private:
  asio::awaitable<void> Answer(std::string part);  // "" for the index file
};

}  // namespace controllers
