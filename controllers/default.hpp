/*
 * Declares a page controller that answers through the base class's Get, overridden as a coroutine,
 * and carries its name as a compile-time constant.
 */
#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class MainController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "MainController";
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
