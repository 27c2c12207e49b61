// Choice of an HTTP proxy from the environment (HTTP_PROXY, NO_PROXY and their lower-case forms).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::http::detail {

struct proxy_settings {
  std::string http_proxy;  // proxy URL; "host:port" means http://host:port
  std::string no_proxy;    // hosts, .domains, IPs, CIDR ranges, each with an optional :port; "*" for all

  static proxy_settings from_environment();
};

struct proxy_endpoint {
  std::string host;
  unsigned short port = 80;
  std::string authorization;  // "Basic ..." when the proxy URL carries credentials
};

// The proxy for a request to host:port, or nullopt for a direct connection. Loopback hosts are
// never proxied. A proxy setting that is unusable gives nullopt with an error text.
std::optional<proxy_endpoint> select_proxy(const proxy_settings& settings, std::string_view host,
                                           unsigned short port, std::string& error);

}  // namespace platform::http::detail
