// The route table: per-method path patterns mapped to a controller class and its actions.
// A pattern is fixed segments with at most one parameter segment (":id", one segment), and
// may end in "*", which takes any further segments, none included; such a route answers only
// paths that no other route of the method answers, the one with the longest fixed start first.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/web/controller.hpp"

namespace platform::web {

// The sixteen recognised methods.
bool is_recognised_method(std::string_view method);

struct route_match;

// The longest body a route takes unless it declares more: enough for a form of a few fields.
inline constexpr std::uint64_t small_body_limit = 64 * 1024;

// What a route declares about the requests it takes, beside its actions.
struct route_policy {
  // A longer body is answered 413 before any of it is read.
  std::uint64_t body_limit = small_body_limit;
  // The route changes state: a request a browser sends from another site is answered 403.
  bool refuse_cross_site = false;
};

// Calls an action on a controller made by the route's factory.
using action_fn = std::function<asio::awaitable<void>(controller&, const std::string& id)>;

template <class C>
struct named_action {
  std::string_view name;
  asio::awaitable<void> (C::*fn)();
};

// A route a controller declares for one of its actions, relative to a namespace. The action
// takes the path's :id, or nothing when its path has no parameter; or it is a call bound to
// what the route stands for where it is declared (e.g. a record route to its kind).
template <class C>
struct declared_route {
  std::string_view action;
  std::string_view path;                  // "/computing/:id"
  std::vector<std::string_view> methods;  // upper case: {"GET"}
  std::variant<asio::awaitable<void> (C::*)(std::string id), asio::awaitable<void> (C::*)(),
               std::function<asio::awaitable<void>(C&, std::string id)>>
      fn;
  route_policy policy{};
};

class router {
 public:
  // The services of the application's own code (its configuration, clients and caches), which
  // outlive the routes. A controller class that names their type (`using services_type = S;`)
  // is made with a reference to them; provide them before adding its routes.
  template <class S>
  void provide(S& services) {
    services_ = &services;
    services_type_ = &typeid(S);
  }

  // Each add returns the new route's policy, to be declared in place:
  //   r.add<C>("/p", "post:Do", {...}) = {.body_limit = n, .refuse_cross_site = true};

  // A verb route: the request's method picks Get, Post, ... of the controller.
  template <class C>
  route_policy& add(std::string_view pattern) {
    return add_route(pattern, class_name<C>(), factory<C>(), {}, {});
  }

  // A route with a method-mapping string such as "get:Connect", "post,put:Save" or "*:Save"
  // (several joined by ";"); each action named in it must be listed in actions. A malformed
  // mapping or an unlisted action throws std::invalid_argument.
  template <class C>
  route_policy& add(std::string_view pattern, std::string_view mapping,
                    std::initializer_list<named_action<C>> actions) {
    return add_made_with<C>(pattern, mapping, actions);
  }

  // Either of the above (an empty mapping and no actions: a verb route) for controllers made
  // with these arguments (after the services, when the controller takes them): one class for
  // routes that differ only in what they are made with.
  template <class C, class... Args>
  route_policy& add_made_with(std::string_view pattern, std::string_view mapping,
                              std::initializer_list<named_action<C>> actions, Args... args) {
    std::vector<std::pair<std::string, action_fn>> fns;
    for (const auto& a : actions) {
      auto fn = a.fn;
      fns.emplace_back(std::string(a.name), [fn](controller& c, const std::string&) {
        return (static_cast<C&>(c).*fn)();
      });
    }
    return add_route(pattern, class_name<C>(), factory<C>(std::move(args)...), mapping,
                     std::move(fns));
  }

  // Mounts a controller's declared routes under a namespace prefix.
  template <class C>
  void mount(std::string_view prefix, const std::vector<declared_route<C>>& routes) {
    for (const auto& r : routes) {
      action_fn call = std::visit(
          [](auto fn) -> action_fn {
            return [fn](controller& c, const std::string& id) {
              if constexpr (std::is_invocable_v<decltype(fn), C&, std::string> &&
                            !std::is_member_function_pointer_v<decltype(fn)>) {
                return fn(static_cast<C&>(c), id);
              } else if constexpr (std::is_invocable_v<decltype(fn), C&, std::string>) {
                return (static_cast<C&>(c).*fn)(id);
              } else {
                return (static_cast<C&>(c).*fn)();
              }
            };
          },
          r.fn);
      add_declared(join_path(prefix, r.path), class_name<C>(), factory<C>(), std::string(r.action),
                   r.methods, std::move(call)) = r.policy;
    }
  }

  // The route for a method and a decoded path, with its :id parameter; nullopt for none.
  std::optional<route_match> match(std::string_view method, std::string_view path) const;
  // The same for a path already split into decoded segments (see decode_segments).
  std::optional<route_match> match_segments(std::string_view method,
                                            const std::vector<std::string>& segments) const;

  struct route;

 private:
  template <class C, class... Args>
  std::function<std::unique_ptr<controller>()> factory(Args... args) const {
    if constexpr (requires { typename C::services_type; }) {
      using S = typename C::services_type;
      if (!services_ || *services_type_ != typeid(S))
        throw std::logic_error(std::string(C::controller_name) + ": its services are not provided");
      S& services = *static_cast<S*>(services_);
      return [&services, args...] {
        return std::unique_ptr<controller>(std::make_unique<C>(services, args...));
      };
    } else {
      return [args...] { return std::unique_ptr<controller>(std::make_unique<C>(args...)); };
    }
  }
  template <class C>
  static std::string class_name() {
    return std::string(C::controller_name);  // each controller names itself
  }

  route_policy& add_route(std::string_view pattern, std::string name,
                          std::function<std::unique_ptr<controller>()> make, std::string_view mapping,
                          std::vector<std::pair<std::string, action_fn>> actions);
  static std::string join_path(std::string_view prefix, std::string_view path);
  route_policy& add_declared(std::string pattern, std::string name,
                             std::function<std::unique_ptr<controller>()> make, std::string action,
                             const std::vector<std::string_view>& methods, action_fn fn);

  // Routes are changed only while the table is built, through the policy add returns.
  std::vector<std::shared_ptr<route>> routes_;
  void* services_ = nullptr;
  const std::type_info* services_type_ = nullptr;
};

struct router::route {
  std::string pattern;                // as registered: "/details/data/:id"
  std::vector<std::string> segments;  // ":id" marks the parameter
  std::string controller_name;        // "SearchController"
  std::function<std::unique_ptr<controller>()> make;
  // Per method (upper case, or "*"): the action's name and function. Empty for verb routes.
  std::vector<std::pair<std::string, std::pair<std::string, action_fn>>> actions;
  bool verb_route = false;
  std::vector<std::string> methods;  // the methods the route answers
  route_policy policy;

  // The action for a method, else the "*" one; null when neither is there.
  const std::pair<std::string, action_fn>* action_for(std::string_view method) const;
};

struct route_match {
  std::shared_ptr<const router::route> route;
  std::string id;
};

// The route for a method and a path as received: split into segments before each is
// decoded, so "%2F" inside an ID stays inside it. nullopt for none or a bad escape.
std::optional<route_match> match_raw_path(const router& routes, std::string_view method,
                                          std::string_view raw_path);

}  // namespace platform::web
