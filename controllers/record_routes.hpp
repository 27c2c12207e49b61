// The record routes of a namespace: "/<word>/:id" for each kind, in the kinds' order, each bound
// to its kind where it is declared, so that no action has to tell the kind from its path.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/resource_kinds.hpp"
#include "platform/web/router.hpp"

namespace controllers {

template <class C>
void AddRecordRoutes(std::vector<platform::web::declared_route<C>>& routes, std::string_view action,
                     std::vector<std::string_view> methods,
                     boost::asio::awaitable<void> (C::*fn)(const models::ResourceKind&,
                                                           std::string),
                     platform::web::route_policy policy = {}) {
  const auto kinds = models::ResourceKinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const models::ResourceKind& kind = kinds[k];
    routes.push_back({action, models::RecordRoutePaths()[k], methods,
                      [fn, &kind](C& c, std::string id) { return (c.*fn)(kind, std::move(id)); },
                      policy});
  }
}

}  // namespace controllers
