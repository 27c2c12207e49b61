// A message shown once, on the next page the browser asks for after a form was posted ("Added
// X to your workspace"). It lives in the session, which only posting one creates.
#pragma once

#include <string>

#include "platform/tmpl/value.hpp"
#include "platform/web/controller.hpp"

namespace controllers {

struct Notice {
  bool failed = false;
  std::string text;  // "Added", or the error message
  std::string name;  // what it concerns, shown as a link to path when both are set
  std::string path;
};

void LeaveNotice(platform::web::controller& c, const Notice& notice);

// The notice left for this page as {"Failed", "Text", "Name", "Path"}, removed from the
// session; null when there is none, or when the session store does not answer. Reading
// never creates a session.
platform::tmpl::value TakeNotice(platform::web::controller& c);

}  // namespace controllers
