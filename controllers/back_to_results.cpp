/*
 * Works out local addresses to send a browser back to, from values the request supplies.
 * BackToResults tries the "from" value, then the Referer, and both must pass IsResultsTarget;
 * BackToHit accepts any local path.
 */
#include "controllers/back_to_results.hpp"

#include <algorithm>

#include "platform/text/ascii.hpp"
#include "platform/web/local_path.hpp"

namespace controllers {

namespace {

// A path and query of the search page, and a local one (no other host, nothing that breaks it).
bool IsResultsTarget(std::string_view target) {
  // What follows "/search" decides: "/search", "/search/" and "/search?q=sea" pass, while
  // "/searching" and "/search/x" do not.
  std::string_view rest = target;
  if (!rest.starts_with("/search")) return false;
  rest.remove_prefix(7);
  if (rest.starts_with('/')) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() != '?') return false;
  return platform::web::is_local_path(target);
}

}  // namespace

std::string BackToResults(std::string_view from, std::string_view referer,
                          std::initializer_list<std::string_view> own_hosts) {
  if (IsResultsTarget(from)) return std::string(from);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!platform::text::istarts_with(referer, scheme)) continue;
    std::string_view rest = referer.substr(scheme.size());
    const auto path_start = std::min(rest.find('/'), rest.size());
    const std::string_view host = rest.substr(0, path_start);
    if (host.empty() || std::none_of(own_hosts.begin(), own_hosts.end(), [&](std::string_view own) {
          return platform::text::iequals(host, own);
        }))
      return {};
    std::string_view target = rest.substr(path_start);
    // The fragment is cut off before the check, so it is never part of the result.
    target = target.substr(0, target.find('#'));
    return IsResultsTarget(target) ? std::string(target) : std::string();
  }
  return {};
}

std::string BackToHit(std::string_view return_to, std::string_view kind_word, std::string_view id) {
  if (!platform::web::is_local_path(return_to)) return "/workspace";
  return platform::web::location_escape(std::string(return_to) + "#hit-" + std::string(kind_word) +
                                        "-" + std::string(id));
}

}  // namespace controllers
