#include "controllers/default.hpp"

#include "controllers/site_info.hpp"

namespace controllers {

asio::awaitable<void> MainController::Get() {
  SetSiteInfo(*this);
  set_template("index.tpl");
  co_return;
}

}  // namespace controllers
