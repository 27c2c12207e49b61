/*
 * Shows the account page from the login and subject in the session, with counts of the reader's
 * own work.
 */
#include "controllers/user.hpp"

#include "controllers/account_data.hpp"

namespace controllers {

asio::awaitable<void> UserController::Prepare() {
  const std::optional<std::string> login = session().get("login");
  // An empty login counts as signed out, just like a missing one.
  if (!login || login->empty()) redirect("/login", 302);
  co_return;
}

asio::awaitable<void> UserController::Get() {
  data()["login"] = session().get("login").value_or("");
  data()["subject"] = session().get("subject").value_or("");
  data()["OwnWork"] = co_await OwnWorkCounts(*this, services());
  set_template("user.tpl");
}

}  // namespace controllers
