// The controller of every plain page, a row of the route table that names its template: the
// page shows the template in the site frame, which gives it the site's links and the
// signed-in state as it gives every page.
#pragma once

#include <string_view>

#include "platform/web/controller.hpp"

namespace controllers {

namespace asio = boost::asio;

class PageController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "PageController";
  explicit PageController(std::string_view template_name) : template_name_(template_name) {}
  asio::awaitable<void> Get() override;  // a row of a verb route
  asio::awaitable<void> Show();          // a row whose methods are mapped

 private:
  std::string_view template_name_;  // the row's, which lives as long as the table
};

}  // namespace controllers
