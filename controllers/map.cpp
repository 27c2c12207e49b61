/*
 * Serves map.tpl; Get passes the template no data and awaits nothing.
 */
#include "controllers/map.hpp"

namespace controllers {

asio::awaitable<void> MapController::Get() {
  set_template("map.tpl");
  co_return;
}

}  // namespace controllers
