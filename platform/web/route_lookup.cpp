/*
 * Builds on the route table's match to settle how HEAD requests are served and which methods a
 * path answers. It keeps no state: each result comes from the router passed in.
 */
#include "platform/web/route_lookup.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace platform::web {

namespace {

// The order an Allow value lists methods in.
constexpr std::array<std::string_view, 16> method_order{
    "GET",     "HEAD",  "POST", "PUT",  "DELETE",   "PATCH",     "OPTIONS", "TRACE",
    "CONNECT", "MKCOL", "COPY", "MOVE", "PROPFIND", "PROPPATCH", "LOCK",    "UNLOCK"};

}  // namespace

std::optional<route_match> route_for_request(const router& routes, std::string_view method,
                                             std::string_view path) {
  auto match = routes.match(method, path);
  if (!match && method == "HEAD") match = routes.match("GET", path);
  return match;
}

std::string_view action_method(const router::route& route, std::string_view method) {
  if (method != "HEAD") return method;
  // A verb route gives GET here, as does a route mapped only to "get"; one with a "*" action keeps
  // HEAD.
  if (!route.verb_route && route.action_for("HEAD")) return method;
  return "GET";
}

std::string allowed_methods(const router& routes, std::string_view path) {
  std::vector<std::string_view> allowed;
  for (auto method : method_order) {
    auto match = routes.match(method, path);
    if (!match) continue;
    const auto& route = *match->route;
    // A verb route matches all sixteen methods, so a match alone proves nothing about its actions.
    if (route.verb_route ? method == "GET" || method == "HEAD" : route.action_for(method) != nullptr)
      allowed.push_back(method);
  }
  // GET leads method_order, so when present it sits at index 0 and HEAD fits at 1: "GET, POST"
  // becomes "GET, HEAD, POST".
  if (std::find(allowed.begin(), allowed.end(), "GET") != allowed.end() &&
      std::find(allowed.begin(), allowed.end(), "HEAD") == allowed.end())
    allowed.insert(allowed.begin() + 1, "HEAD");
  std::string out;
  for (auto m : allowed) {
    if (!out.empty()) out += ", ";
    out += m;
  }
  return out;
}

}  // namespace platform::web
