#include "controllers/way_back.hpp"

#include <array>
#include <utility>

#include "platform/web/local_path.hpp"

namespace controllers {

namespace {

struct Named {
  std::string_view prefix;  // of the path
  std::string_view label;
};
constexpr std::array<Named, 8> kPages{{{"/search", "the search results"},
                                       {"/details/", "the record"},
                                       {"/workspace", "your workspace"},
                                       {"/workflow", "the workflow editor"},
                                       {"/user", "your account"},
                                       {"/datacenter", "the datacenters"},
                                       {"/schedule", "the schedule"},
                                       {"/map", "the map"}}};

}  // namespace

std::string WayBackLabel(std::string_view target) {
  if (!platform::web::is_local_path(target)) return "the home page";
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  for (const auto& [prefix, label] : kPages) {
    const bool whole = prefix.ends_with('/')
                           ? path.starts_with(prefix) && path.size() > prefix.size()
                           : path == prefix;
    if (whole) return std::string(label);
  }
  return path == "/" ? "the home page" : "the page you came from";
}

platform::web::failure FailureWithWayBack(unsigned status, std::string title, std::string message,
                                          std::string retry, std::string_view next) {
  const bool local = platform::web::is_local_path(next);
  platform::web::failure f(status, std::move(title), std::move(message), std::move(retry));
  f.back = local ? std::string(next) : "/";
  f.back_label = WayBackLabel(f.back);
  return f;
}

}  // namespace controllers
