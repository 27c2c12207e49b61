#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

class MainController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "MainController";
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
