// A signed-in user's named workflows: the list, new, rename, duplicate, delete, and each
// one's history of versions with revert. The editor opens and saves them (WorkflowController).
#pragma once

#include <vector>

#include "controllers/portal_controller.hpp"
#include "platform/web/router.hpp"
#include "store/records.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace asio = boost::asio;

class WorkflowsController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "WorkflowsController";
  // Visitors are sent to sign in first.
  asio::awaitable<void> Prepare() override;
  asio::awaitable<void> List();
  // A new workflow without boxes, named "name" (or "Untitled"), opened in the editor.
  asio::awaitable<void> Create();
  asio::awaitable<void> History(std::string id);
  asio::awaitable<void> Rename(std::string id);
  asio::awaitable<void> Duplicate(std::string id);
  // Asks to confirm first.
  asio::awaitable<void> DeleteWorkflow(std::string id);
  // A new version with the graph of version "version".
  asio::awaitable<void> Revert(std::string id);

  // Routes relative to the /workflows namespace.
  static std::vector<platform::web::declared_route<WorkflowsController>> Declarations();

 private:
  // The store, with number set to the workflow number of the path; null after answering 404
  // (no number) or 503 (no store).
  store::work_store* WorkflowStore(std::string_view id, std::int64_t& number);
  store::account_key account_;
};

}  // namespace controllers
