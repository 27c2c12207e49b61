#include "controllers/map.hpp"

#include "controllers/site_info.hpp"

namespace controllers {

asio::awaitable<void> MapController::Get() {
  SetSiteInfo(*this);
  set_template("map.tpl");
  co_return;
}

}  // namespace controllers
