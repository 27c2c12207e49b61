#include "controllers/workflow.hpp"

#include "controllers/site_info.hpp"

namespace controllers {

asio::awaitable<void> WorkflowController::Get() {
  SetSiteInfo(*this);
  set_template("workflow.tpl");
  co_return;
}

asio::awaitable<void> WorkflowController::Open() {
  SetSiteInfo(*this);
  set_template("workflow.tpl");
  co_return;
}

asio::awaitable<void> WorkflowController::Export() {
  SetSiteInfo(*this);
  set_template("workflow.tpl");
  co_return;
}

}  // namespace controllers
