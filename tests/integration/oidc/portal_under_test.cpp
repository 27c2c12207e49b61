#include "portal_under_test.hpp"

#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "routers/router.hpp"
#include "views/templating.hpp"

#include <cstdlib>
#include <stdexcept>

namespace oidc_test {

portal_under_test::portal_under_test(std::string client_secret) {
  platform::log::set_capture([this](platform::log::stream s, std::string_view line) {
    if (s != platform::log::stream::out) return;
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  });
  const char* source = std::getenv("ZUSCOUT_SOURCE_DIR");
  if (!source) throw std::runtime_error("ZUSCOUT_SOURCE_DIR is not set");

  platform::web::settings s;
  s.server.address = "127.0.0.1";
  s.server.port = 0;
  s.server.threads = 2;
  s.view_path = std::string(source) + "/views";
  s.sessions_on = true;
  app_ = std::make_unique<platform::web::application>(std::move(s));
  routers::Init(app_->routes());
  views::RegisterFunctions(app_->functions());
  models::GetPortalSettings().OidcClientSecret = std::move(client_secret);
  if (!app_->start()) throw std::runtime_error("the portal did not start");
}

portal_under_test::~portal_under_test() {
  app_->stop();
  app_.reset();
  platform::log::set_capture({});
}

std::string portal_under_test::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(app_->port()) + std::string(path);
}

std::vector<std::string> portal_under_test::printed() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void portal_under_test::clear_printed() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace oidc_test
