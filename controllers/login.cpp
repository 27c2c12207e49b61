#include "controllers/login.hpp"

namespace controllers {

asio::awaitable<void> LoginController::Get() {
  set_template("login.tpl");
  co_return;
}

}  // namespace controllers
