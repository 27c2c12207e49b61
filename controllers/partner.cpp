#include "controllers/partner.hpp"

#include "controllers/site_info.hpp"

namespace controllers {

asio::awaitable<void> PartnerController::Get() {
  SetSiteInfo(*this);
  set_template("item.tpl");
  co_return;
}

}  // namespace controllers
