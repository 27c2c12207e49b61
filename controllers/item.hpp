/*
 * Declares a controller with two pages, one through the base class's Get and one through a handler
 * of its own, Add.
 */
#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class ItemController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "ItemController";
  asio::awaitable<void> Get() override;
  asio::awaitable<void> Add();
};

}  // namespace controllers
