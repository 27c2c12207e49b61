#pragma once

#include "controllers/portal_controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class OidcController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "OidcController";
  asio::awaitable<void> Connect();     // starts a sign-in at the provider
  asio::awaitable<void> Callback();    // completes it
  asio::awaitable<void> Logout();      // signs out here and at the provider
  asio::awaitable<void> SignedOut();   // back from the provider: on to the page signed out from
};

// Ends the browser's session and sends it on to the provider's sign-out (or home).
void SignOut(platform::web::controller& c, portal::Services& services);
// Where the provider sends a browser that signed out from a page it goes back to; the
// provider must accept it as a post-logout redirect address.
inline constexpr const char* SignedOutPath = "/logout/done";

}  // namespace controllers
