/*
 * A controller for the user page: Prepare tests the session's login, and Get fills the page from
 * the same session.
 */
#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class UserController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "UserController";
  asio::awaitable<void> Prepare() override;  // the signed-in guard
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
