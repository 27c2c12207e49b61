/*
 * Shows item.tpl, the same template as ItemController::Get, and sets no data for it.
 */
#include "controllers/partner.hpp"

namespace controllers {

asio::awaitable<void> PartnerController::Get() {
  set_template("item.tpl");
  co_return;
}

}  // namespace controllers
