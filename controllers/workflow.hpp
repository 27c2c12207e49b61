#pragma once

#include "platform/web/controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class WorkflowController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "WorkflowController";
  // The editor page, under three names.
  asio::awaitable<void> Get() override;
  asio::awaitable<void> Open();
  asio::awaitable<void> Export();
  // Receives the editor's graph in the parameter "xml".
  asio::awaitable<void> Save();
};

}  // namespace controllers
