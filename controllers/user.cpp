/*
 * Shows the session's login and subject on the user page, and redirects a session without a login
 * to /login.
 */
#include "controllers/user.hpp"

namespace controllers {

asio::awaitable<void> UserController::Prepare() {
  const std::optional<std::string> login = session().get("login");
  // An empty login counts as missing.
  if (!login || login->empty()) redirect("/login", 302);
  co_return;
}

asio::awaitable<void> UserController::Get() {
  data()["login"] = session().get("login").value_or("");
  data()["subject"] = session().get("subject").value_or("");
  set_template("user.tpl");
  co_return;
}

}  // namespace controllers
