// The language menu's choice, and the account's language at sign-in.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "controllers/portal_controller.hpp"
#include "store/records.hpp"

namespace controllers {

namespace asio = boost::asio;

// How long the lang cookie keeps a reader's choice.
inline constexpr std::chrono::hours kLanguageCookieLifetime{24 * 365};

class LanguageController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "LanguageController";
  // A form's "lang" (a language offered) becomes the reader's choice, and the signed-in
  // account's; the browser goes back to "next".
  asio::awaitable<void> Choose();
};

// The page the menu sends the reader back to: next without its lang parameters, which would
// outvote the choice just made, when it is a local path; else the home page.
std::string LanguageReturnPath(std::string_view next);

// At sign-in the account's language becomes the reader's, unless the reader has chosen one.
void AdoptAccountLanguage(platform::web::controller& c, const store::account& account);

}  // namespace controllers
