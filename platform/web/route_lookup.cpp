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
                                             std::string_view raw_path) {
  auto match = match_raw_path(routes, method, raw_path);
  if (!match && method == "HEAD") match = match_raw_path(routes, "GET", raw_path);
  return match;
}

std::string_view action_method(const router::route& route, std::string_view method) {
  if (method != "HEAD") return method;
  // A verb route gives GET here, as does a route mapped only to "get"; one with a "*" action keeps
  // HEAD.
  if (!route.verb_route && route.action_for("HEAD")) return method;
  return "GET";
}

std::string allowed_methods(const router& routes, const static_files* statics,
                            std::string_view path) {
  // A route ending in "*" takes what no other route of its method takes: where a route of its
  // own names the path, the methods of such catch-alls are not the path's.
  std::vector<std::string_view> allowed, caught;
  const bool static_file = statics && statics->serve(path, "", {});
  for (auto method : method_order) {
    if (static_file && (method == "GET" || method == "HEAD")) {
      allowed.push_back(method);
      continue;
    }
    auto match = routes.match(method, path);
    if (!match) continue;
    const auto& route = *match->route;
    if (route.verb_route ? method == "GET" || method == "HEAD" : route.action_for(method) != nullptr)
      (!route.segments.empty() && route.segments.back() == "*" ? caught : allowed)
          .push_back(method);
  }
  if (allowed.empty()) allowed = std::move(caught);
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
