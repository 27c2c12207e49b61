/*
 * Chooses the text of a link back to the page a reader left, and builds the failure page that
 * carries it. WayBackLabel looks the bare path up in a fixed table, while FailureWithWayBack
 * settles the address first and then asks for its label.
 */
#include "controllers/way_back.hpp"

#include <array>
#include <utility>

#include "platform/i18n/catalogs.hpp"
#include "platform/web/local_path.hpp"

namespace controllers {

namespace {

using platform::i18n::N_;

// Whole link texts: languages say "back to" each page in a way of their own.
struct Named {
  std::string_view prefix;  // of the path
  const char* label;
};
constexpr std::array<Named, 8> kPages{{{"/search", N_("Back to the search results")},
                                       {"/details/", N_("Back to the record")},
                                       {"/workspace", N_("Back to your workspace")},
                                       {"/workflow", N_("Back to the workflow editor")},
                                       {"/user", N_("Back to your account")},
                                       {"/datacenter", N_("Back to the datacenters")},
                                       {"/schedule", N_("Back to the schedule")},
                                       {"/map", N_("Back to the map")}}};
constexpr const char* kHome = N_("Back to the home page");

}  // namespace

std::string WayBackLabel(std::string_view target) {
  if (!platform::web::is_local_path(target)) return kHome;
  // "/search?q=a" is looked up as "/search"; with neither mark, substr keeps the whole target.
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  for (const auto& [prefix, label] : kPages) {
    // A prefix ending in "/" needs something after it, so "/details/7" matches but "/details/"
    // does not. The others must equal the path: "/map/x" gets the general text.
    const bool whole = prefix.ends_with('/')
                           ? path.starts_with(prefix) && path.size() > prefix.size()
                           : path == prefix;
    if (whole) return std::string(label);
  }
  return path == "/" ? kHome : N_("Back to the page you came from");
}

platform::web::failure FailureWithWayBack(unsigned status, std::string title, std::string message,
                                          std::string retry, std::string_view next) {
  const bool local = platform::web::is_local_path(next);
  platform::web::failure f(status, std::move(title), std::move(message), std::move(retry));
  f.back = local ? std::string(next) : "/";
  // Taken from the settled address, not from next, so the text and the link agree when next was
  // replaced by "/".
  f.back_label = WayBackLabel(f.back);
  return f;
}

}  // namespace controllers
