/*
 * Declares the controller that shows a single catalog record and adds it to a workspace.
 */
#pragma once

#include <vector>

#include "controllers/portal_controller.hpp"
#include "models/resource_kinds.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

class DetailsController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "DetailsController";
  asio::awaitable<void> GetElementInfo(const models::ResourceKind& kind, std::string id);
  // For a signed-in user the outcome depends on their own stored workspace, for a visitor on the
  // catalog's answer.
  asio::awaitable<void> SubmitToWorkspace(const models::ResourceKind& kind, std::string id);

  // Routes relative to the /details namespace.
  static std::vector<platform::web::declared_route<DetailsController>> Declarations();
};

}  // namespace controllers
