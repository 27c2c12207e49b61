// The portal's route table.
#pragma once

#include <span>
#include <string_view>

#include "models/config.hpp"
#include "platform/web/router.hpp"

namespace routers {

// A page that only shows a template. Its methods: none named, a verb route (GET and HEAD; any
// other method is answered 405); "get", GET alone; "*", any method.
struct PlainPage {
  std::string_view path;
  std::string_view template_name;
  std::string_view methods = "";
};

// The plain pages among the routes, in the table's order.
std::span<const PlainPage> PlainPages();

// The first step of the table's registration, taken at program initialisation, before the
// portal's configuration is read: removes the comments file older builds left, with a warning
// when it cannot (the usual case: there is none).
void RemoveCommentsFile();

// Registers every route of the portal, in the table's order, with the policies it declares
// (the save's body limit comes from site). The portal's services are provided to r first
// (router::provide): its controllers are made with them.
void Init(platform::web::router& r, const models::PortalSettings& site);

}  // namespace routers
