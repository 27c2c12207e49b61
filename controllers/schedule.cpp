/*
 * Serves schedule.tpl; Get sets no data for it and awaits nothing.
 */
#include "controllers/schedule.hpp"

namespace controllers {

asio::awaitable<void> ScheduleController::Get() {
  set_template("schedule.tpl");
  co_return;
}

}  // namespace controllers
