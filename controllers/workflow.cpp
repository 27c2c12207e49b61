#include "controllers/workflow.hpp"

namespace controllers {

asio::awaitable<void> WorkflowController::Get() {
  set_template("workflow.tpl");
  co_return;
}

asio::awaitable<void> WorkflowController::Open() {
  set_template("workflow.tpl");
  co_return;
}

asio::awaitable<void> WorkflowController::Export() {
  set_template("workflow.tpl");
  co_return;
}

}  // namespace controllers
