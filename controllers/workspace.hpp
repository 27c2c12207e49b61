#pragma once

#include <vector>

#include "controllers/portal_controller.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

// The workspace page: a signed-in user's own workspace, which they add to, remove from and
// clear; a visitor's is the catalog's, shared by everyone using the portal.
class WorkspaceController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "WorkspaceController";
  asio::awaitable<void> GetWorkspace();
  // Removes the item "kind" and "id"; the browser goes back to "return_to" (a local path) or
  // to the workspace.
  asio::awaitable<void> RemoveItem();
  // Asks to confirm, then removes every item.
  asio::awaitable<void> Clear();

  // Routes relative to the /workspace namespace.
  static std::vector<platform::web::declared_route<WorkspaceController>> Declarations();

 private:
  asio::awaitable<void> ShowOwn(const store::account_key& account);
  asio::awaitable<void> ShowShared();
};

}  // namespace controllers
