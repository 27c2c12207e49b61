#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

class MapController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "MapController";
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
