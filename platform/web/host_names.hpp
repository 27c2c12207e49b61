// The names a request's Host may give, against DNS rebinding: a page on a name its owner has
// pointed at this server would otherwise be answered as the portal's own pages, cookies and
// all. The port does not count, nor case or a trailing dot. Loopback names (localhost and
// *.localhost) and address literals are always taken: no one can point them elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

class host_names {
 public:
  // Nothing listed: every Host is taken (no check).
  explicit host_names(const std::vector<std::string>& names);

  // Whether a request whose Host field holds `field` is for this server. A request without the
  // field (HTTP/1.0) is: it names no other site.
  bool allows(std::string_view field) const;

 private:
  std::vector<std::string> names_;  // lower case, without a trailing dot
};

// The host of a Host field ("Portal.Example:8080" -> "portal.example", "[::1]:80" -> "::1"),
// lower case, without a trailing dot; nullopt when it is not a host and an optional port.
std::optional<std::string> host_of(std::string_view field);

// The host of an absolute URL ("https://portal.example/x" -> "portal.example"); empty when it
// has none.
std::string url_host(std::string_view url);

// Whether a name fits the allowed_hosts setting: a host name of letters, digits, "-" and ".".
bool is_host_name(std::string_view name);

}  // namespace platform::web
