#pragma once

#include <filesystem>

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
  // The graph the last save kept, as XML, for the editor to open; 404 when there is none.
  asio::awaitable<void> Graph();

 private:
  // Where the saves keep the latest graph, and where Graph reads it.
  static std::filesystem::path GraphFilePath();
};

}  // namespace controllers
