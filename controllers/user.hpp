/*
 * Account page for a session that holds a login: Prepare redirects others to /login, Get fills the
 * template.
 */
#pragma once

#include "controllers/portal_controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class UserController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "UserController";
  asio::awaitable<void> Prepare() override;  // the signed-in guard
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
