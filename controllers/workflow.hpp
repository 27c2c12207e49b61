#pragma once

#include <filesystem>

#include "controllers/portal_controller.hpp"
#include "store/records.hpp"

namespace controllers {

namespace asio = boost::asio;

// The editor's own requests; the editor page itself is a plain page (routers/router.cpp).
class WorkflowController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "WorkflowController";
  // Receives the editor's graph in the parameter "xml". A visitor's replaces the shared
  // graph; a signed-in user's goes to their own workflows only (SaveOwn).
  asio::awaitable<void> Save();
  // The graph the last save kept, as XML, for the editor to open; 404 when there is none.
  // With "workflow" (and "version"), a version of the signed-in user's workflow (GraphOwn).
  asio::awaitable<void> Graph();

 private:
  // Without "workflow", a new workflow named "name" (or "Untitled"); with it, a version of
  // that workflow over "version", the one the editor started from: 409 when another save
  // came first. Answers JSON: {"workflow", "version", "name"}, or {"error"} (with
  // "current_version" on 409).
  asio::awaitable<void> SaveOwn(const store::account_key& account, std::string xml,
                                std::int64_t boxes);
  // The version's graph, its number in X-Workflow-Version and the workflow's current one in
  // X-Workflow-Current.
  asio::awaitable<void> GraphOwn(const store::account_key& account);
  void SendGraph(std::string xml);
  // Where the saves keep the latest graph, and where Graph reads it.
  std::filesystem::path GraphFilePath() const;
};

}  // namespace controllers
