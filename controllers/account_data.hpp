// What the account page offers of the user's own work: its counts, "Download my data" and
// "Delete my data".
#pragma once

#include <vector>

#include "controllers/portal_controller.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

// {"Workspace", "Workflows"} of the signed-in account, or {"Unavailable": true} when the
// database does not answer: the account page shows either.
asio::awaitable<platform::tmpl::map> OwnWorkCounts(platform::web::controller& c,
                                                   portal::Services& services);

class AccountDataController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "AccountDataController";
  // Visitors are sent to sign in first.
  asio::awaitable<void> Prepare() override;
  // One JSON file of everything the portal keeps of the account.
  asio::awaitable<void> Download();
  // Asks to confirm, then removes everything of the account and signs out.
  asio::awaitable<void> DeleteAll();

  // Routes relative to the /user namespace.
  static std::vector<platform::web::declared_route<AccountDataController>> Declarations();

 private:
  store::account_key account_;
};

}  // namespace controllers
