// The confirmation a form that destroys asks for first: its page repeats the form with
// "confirmed=yes", which the action then finds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/web/controller.hpp"

namespace controllers {

struct Confirmation {
  std::string title;                                        // "Clear your workspace?"
  std::string message;                                      // what will be lost
  std::string action;                                       // where the confirmed form posts
  std::vector<std::pair<std::string, std::string>> fields;  // posted again
  std::string button;                                       // "Clear the workspace"
  std::string cancel;                                       // where Cancel leads
};

// Whether the form was posted from its confirmation page.
bool Confirmed(platform::web::controller& c);

// Shows the confirmation page (confirm.tpl).
void AskToConfirm(platform::web::controller& c, const Confirmation& confirmation);

}  // namespace controllers
