/*
 * Answers a GET for the search page, reaching the catalog through the services its inherited
 * constructor takes.
 */
#pragma once

#include "controllers/portal_controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class SearchController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "SearchController";
  asio::awaitable<void> Get() override;
};

}  // namespace controllers
