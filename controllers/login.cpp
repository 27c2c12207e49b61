#include "controllers/login.hpp"

#include "platform/web/local_path.hpp"

namespace controllers {

asio::awaitable<void> LoginController::Get() {
  // The sign-in links of this page come back to where the visitor was sent here from.
  const std::string next = get_string("next");
  data()["SignInNext"] = platform::web::is_local_path(next) ? next : "";
  set_template("login.tpl");
  co_return;
}

}  // namespace controllers
