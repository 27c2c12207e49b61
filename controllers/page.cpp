/*
 * Answers a plain page by naming its template; Get simply hands over Show's awaitable.
 */
#include "controllers/page.hpp"

#include <string>

namespace controllers {

asio::awaitable<void> PageController::Get() { return Show(); }

asio::awaitable<void> PageController::Show() {
  set_template(std::string(template_name_));
  co_return;
}

}  // namespace controllers
