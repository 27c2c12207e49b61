/*
 * A controller for the workspace page, answered by GetWorkspace. Declarations is static, so the
 * routes can be listed without a controller object.
 */
#pragma once

#include "platform/web/controller.hpp"
#include "platform/web/router.hpp"

#include <vector>

namespace controllers {

namespace asio = boost::asio;

class WorkspaceController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "WorkspaceController";
  asio::awaitable<void> GetWorkspace();

  // Routes relative to the /workspace namespace.
  static std::vector<platform::web::declared_route<WorkspaceController>> Declarations();
};

}  // namespace controllers
