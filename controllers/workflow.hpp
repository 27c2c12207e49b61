#pragma once

#include <filesystem>

#include "controllers/portal_controller.hpp"

namespace controllers {

namespace asio = boost::asio;

// The editor's own requests; the editor page itself is a plain page (routers/router.cpp).
class WorkflowController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "WorkflowController";
  // Receives the editor's graph in the parameter "xml".
  asio::awaitable<void> Save();
  // The graph the last save kept, as XML, for the editor to open; 404 when there is none.
  asio::awaitable<void> Graph();

 private:
  // Where the saves keep the latest graph, and where Graph reads it.
  std::filesystem::path GraphFilePath() const;
};

}  // namespace controllers
