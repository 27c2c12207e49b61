/*
 * Serves a page by naming its template alone; Get sets no data and awaits nothing.
 */
#include "controllers/datacenter.hpp"

namespace controllers {

asio::awaitable<void> DatacenterController::Get() {
  set_template("datacenter.tpl");
  co_return;
}

}  // namespace controllers
