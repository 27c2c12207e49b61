/*
 * Declares the controller behind the record pages. Declarations pairs each record path with a GET
 * that shows the record and a POST that adds it to the workspace; both handlers take the resource
 * type from the matched route pattern and only the ID as an argument.
 */
#pragma once

#include "platform/web/controller.hpp"
#include "platform/web/router.hpp"

#include <vector>

namespace controllers {

namespace asio = boost::asio;

class DetailsController : public platform::web::controller {
 public:
  static constexpr std::string_view controller_name = "DetailsController";
  asio::awaitable<void> GetElementInfo(std::string id);
  asio::awaitable<void> SubmitToWorkspace(std::string id);

  // Routes relative to the /details namespace.
  static std::vector<platform::web::declared_route<DetailsController>> Declarations();
};

}  // namespace controllers
