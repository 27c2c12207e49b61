/*
 * Serves index.tpl; Get sets no data for it and finishes without awaiting anything.
 */
#include "controllers/default.hpp"

namespace controllers {

asio::awaitable<void> MainController::Get() {
  set_template("index.tpl");
  co_return;
}

}  // namespace controllers
