/*
 * Decides whether a request's Host names this server. host_of splits off the port, checks the host
 * and normalizes it; the constructor normalizes the configured names the same way, so allows can
 * compare them exactly. url_host cuts an absolute URL down to its authority and leaves the rest to
 * host_of.
 */
#include "platform/web/host_names.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

#include "platform/text/ascii.hpp"

namespace platform::web {

namespace {

std::string normalized(std::string_view name) {
  // Takes off a single dot, so "a.example.." keeps one.
  if (name.ends_with('.')) name.remove_suffix(1);
  return text::to_lower(name);
}

bool is_address(const std::string& host) {
  boost::system::error_code ec;
  boost::asio::ip::make_address(host, ec);
  return !ec;
}

bool is_loopback_name(std::string_view host) {
  return host == "localhost" || host.ends_with(".localhost");
}

}  // namespace

bool is_host_name(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
  });
}

std::optional<std::string> host_of(std::string_view field) {
  std::string_view host = field, port;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // For "[::1]:80" the port is ":80" and the host "::1". The brackets are needed because an IPv6
    // address has colons of its own.
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!port.empty() && !port.starts_with(':')) return std::nullopt;
    if (!is_address(std::string(host))) return std::nullopt;
  } else {
    const auto colon = host.find(':');
    if (colon != std::string_view::npos) {
      port = host.substr(colon);
      host = host.substr(0, colon);
    }
    if (!is_host_name(host)) return std::nullopt;
  }
  if (!port.empty()) port.remove_prefix(1);
  // A second colon fails here: "a:b:80" leaves "b:80" as the port. An empty port, as in "a:",
  // passes.
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return normalized(host);
}

std::string url_host(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme_end + 3);
  // Cut before looking for "@", so one in the path or query is not taken for the end of user
  // information.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  rest = rest.substr(rest.find('@') == std::string_view::npos ? 0 : rest.find('@') + 1);
  return host_of(rest).value_or("");
}

host_names::host_names(const std::vector<std::string>& names) {
  for (const auto& name : names)
    if (!name.empty()) names_.push_back(normalized(name));
}

bool host_names::allows(std::string_view field) const {
  if (names_.empty() || field.empty()) return true;
  const auto host = host_of(field);
  if (!host) return false;
  return is_loopback_name(*host) || is_address(*host) ||
         std::find(names_.begin(), names_.end(), *host) != names_.end();
}

}  // namespace platform::web
