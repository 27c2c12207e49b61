#pragma once

#include <vector>

#include "controllers/portal_controller.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

class WorkspaceController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "WorkspaceController";
  asio::awaitable<void> GetWorkspace();

  // Routes relative to the /workspace namespace.
  static std::vector<platform::web::declared_route<WorkspaceController>> Declarations();
};

}  // namespace controllers
