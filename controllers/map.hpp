/*
 * Declares a page controller whose one handler overrides the base class's Get as a coroutine, next
 * to its name as a compile-time constant.
 */
#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class MapController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "MapController";
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
