/*
 * Builds the route table at registration and searches it for each request. Both ways of adding a
 * route check the pattern and methods first and append last, so one that throws leaves the table
 * as it was. A search walks the routes in registration order, so that order decides between
 * patterns that fit the same path. Routes are held by shared pointer, which a match shares, so a
 * match keeps its route alive.
 */
#include "platform/web/router.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/text/ascii.hpp"
#include "platform/web/path_segments.hpp"

namespace platform::web {

namespace {

constexpr std::array<std::string_view, 16> recognised_methods{
    "GET",     "POST",  "PUT",  "DELETE", "PATCH",    "OPTIONS",   "HEAD", "TRACE",
    "CONNECT", "MKCOL", "COPY", "MOVE",   "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK"};

std::vector<std::string> all_methods() {
  return {recognised_methods.begin(), recognised_methods.end()};
}

// Turns a pattern into the segments that match compares. Reading front() needs a non-empty part,
// so this relies on split_segments yielding no empty ones.
std::vector<std::string> parse_pattern(std::string_view pattern) {
  std::vector<std::string> segments;
  bool has_parameter = false;
  auto parts = split_segments(pattern);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto part = parts[i];
    // The search treats "*" as a wildcard only in last place; elsewhere it would be compared as
    // literal text.
    if (part == "*" && i + 1 != parts.size())
      throw std::invalid_argument("route \"" + std::string(pattern) + "\": \"*\" before the end");
    if (part.front() == ':') {
      if (part.size() == 1)
        throw std::invalid_argument("route \"" + std::string(pattern) + "\": unnamed parameter");
      // A match carries a single id string, so "/a/:x/b/:y" would have nowhere to put its second
      // value.
      if (has_parameter) {
        throw std::invalid_argument("route \"" + std::string(pattern) +
                                    "\": more than one parameter");
      }
      has_parameter = true;
    }
    segments.emplace_back(part);
  }
  return segments;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Keeps the list free of duplicates: "get:A;*:B" names GET twice but lists it once.
void add_method(std::vector<std::string>& methods, std::string method) {
  if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
    methods.push_back(std::move(method));
  }
}

}  // namespace

bool is_recognised_method(std::string_view method) {
  return std::find(recognised_methods.begin(), recognised_methods.end(), method) !=
         recognised_methods.end();
}

// An exact method wins wherever it stands in the list, because "*" is only remembered until the
// loop ends. The pointer refers into the route's own vector and is good only while the route
// lives.
const std::pair<std::string, action_fn>* router::route::action_for(std::string_view method) const {
  const std::pair<std::string, action_fn>* any = nullptr;
  for (const auto& [m, action] : actions) {
    if (m == method) return &action;
    if (m == "*") any = &action;
  }
  return any;
}

// Drops one slash when both sides bring one, but never adds one: "/api/" and "/x" give "/api/x",
// while "/api" and "x" give "/apix".
std::string router::join_path(std::string_view prefix, std::string_view path) {
  std::string out(prefix);
  if (!out.empty() && out.back() == '/' && !path.empty() && path.front() == '/') out.pop_back();
  out += path;
  return out;
}

route_policy& router::add_route(std::string_view pattern, std::string name,
                                std::function<std::unique_ptr<controller>()> make,
                                std::string_view mapping,
                                std::vector<std::pair<std::string, action_fn>> actions) {
  auto r = std::make_shared<route>();
  r->pattern = std::string(pattern);
  r->segments = parse_pattern(pattern);
  r->controller_name = std::move(name);
  r->make = std::move(make);
  // An empty mapping makes a verb route: it answers all recognised methods and leaves its action
  // list empty, so the controller's own methods decide.
  if (mapping.empty()) {
    r->verb_route = true;
    r->methods = all_methods();
    routes_.push_back(std::move(r));
    // The route lives on the heap behind its shared pointer, so this reference stays valid when
    // the vector grows. It is taken from back() because r has been moved from.
    return routes_.back()->policy;
  }
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument("route \"" + std::string(pattern) + "\", mapping \"" +
                                std::string(mapping) + "\": " + why);
  };
  // "get,post:Name;*:Other"
  std::string_view rest = mapping;
  // For "get,post:Name;*:Other" this stores GET and POST with Name and "*" with Other, so a PUT
  // runs Other.
  while (!rest.empty()) {
    auto semicolon = rest.find(';');
    auto item = trim(rest.substr(0, semicolon));
    // Without the npos test, npos + 1 would wrap to 0 and the same text would be parsed forever.
    rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
    // Empty items are allowed, so a trailing ";" does no harm.
    if (item.empty()) continue;
    auto colon = item.find(':');
    if (colon == std::string_view::npos) fail("expected methods:Action");
    auto action_name = trim(item.substr(colon + 1));
    auto listed = std::find_if(actions.begin(), actions.end(),
                               [&](const auto& a) { return a.first == action_name; });
    if (action_name.empty() || listed == actions.end()) {
      fail("action \"" + std::string(action_name) + "\" is not among the controller's actions");
    }
    std::string_view methods = item.substr(0, colon);
    // The body runs at least once, so ":Name" with no method before the colon fails as an unknown
    // method.
    while (true) {
      auto comma = methods.find(',');
      auto method = text::to_upper(trim(methods.substr(0, comma)));
      if (method == "*") {
        // The route answers all sixteen methods, but its action is stored once under "*", which
        // lets action_for prefer a more specific entry.
        for (auto m : recognised_methods) add_method(r->methods, std::string(m));
      } else if (is_recognised_method(method)) {
        add_method(r->methods, method);
      } else {
        fail("unknown method \"" + method + "\"");
      }
      r->actions.emplace_back(method, *listed);
      if (comma == std::string_view::npos) break;
      methods.remove_prefix(comma + 1);
    }
  }
  // Reached without an action when the mapping holds only separators or spaces, such as ";".
  if (r->actions.empty()) fail("no action");
  routes_.push_back(std::move(r));
  return routes_.back()->policy;
}

route_policy& router::add_declared(std::string pattern, std::string name,
                                   std::function<std::unique_ptr<controller>()> make,
                                   std::string action, const std::vector<std::string_view>& methods,
                                   action_fn fn) {
  auto r = std::make_shared<route>();
  // Parsing comes before the move below, which empties pattern; later messages read r->pattern
  // instead.
  r->segments = parse_pattern(pattern);
  r->pattern = std::move(pattern);
  r->controller_name = std::move(name);
  r->make = std::move(make);
  for (auto m : methods) {
    // Declared methods are neither upper-cased nor expanded, so "get" and "*" both throw here.
    if (!is_recognised_method(m)) {
      throw std::invalid_argument("route \"" + r->pattern + "\": unknown method \"" +
                                  std::string(m) + "\"");
    }
    add_method(r->methods, std::string(m));
    r->actions.emplace_back(std::string(m), std::pair{action, fn});
  }
  if (r->methods.empty()) throw std::invalid_argument("route \"" + r->pattern + "\": no method");
  routes_.push_back(std::move(r));
  return routes_.back()->policy;
}

std::optional<route_match> router::match(std::string_view method, std::string_view path) const {
  auto segments = split_segments(path);
  // The route ending in "*" with the longest fixed start: only when no other route matches.
  std::optional<route_match> rest_match;
  std::size_t rest_fixed = 0;
  for (const auto& r : routes_) {
    const bool takes_rest = !r->segments.empty() && r->segments.back() == "*";
    const std::size_t fixed = r->segments.size() - (takes_rest ? 1 : 0);
    // A "*" route is passed over when the path is too short or when an earlier "*" match is at
    // least as long, so a tie keeps the first registered. Other routes need the exact segment
    // count.
    if (takes_rest ? segments.size() < fixed || (rest_match && fixed <= rest_fixed)
                   : fixed != segments.size())
      continue;
    if (std::find(r->methods.begin(), r->methods.end(), method) == r->methods.end()) continue;
    std::string_view id;
    bool same = true;
    for (std::size_t i = 0; i < fixed && same; ++i) {
      if (r->segments[i].front() == ':') {
        id = segments[i];
      } else {
        same = r->segments[i] == segments[i];
      }
    }
    if (!same) continue;
    // The first full match ends the search: "/a/:id" registered before "/a/new" answers "/a/new"
    // with the id "new". A "*" match has to wait until the remaining routes have been tried.
    if (!takes_rest) return route_match{r, std::string(id)};
    rest_match = route_match{r, std::string(id)};
    rest_fixed = fixed;
  }
  return rest_match;
}

}  // namespace platform::web
