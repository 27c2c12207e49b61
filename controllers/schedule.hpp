/*
 * Declares a page controller with a single handler, the base class's Get overridden as a
 * coroutine.
 */
#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

class ScheduleController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "ScheduleController";
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
