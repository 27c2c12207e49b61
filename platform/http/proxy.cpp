/*
 * Decides whether an outgoing request goes through a proxy and, if so, turns the proxy URL into a
 * host, a port and a ready Proxy-Authorization value. Settings are read from the environment into
 * a plain struct, so select_proxy itself works only on its arguments. It tests the lower-cased
 * host against loopback names and the no_proxy list first and parses the proxy URL afterwards.
 * Both a direct connection and a bad setting come back as nullopt; only the error text tells them
 * apart, and it is not cleared here, so callers should pass an empty string.
 */
#include "platform/http/proxy.hpp"

#include "platform/http/url_port.hpp"
#include "platform/text/ascii.hpp"
#include "platform/text/base64.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace platform::http::detail {
namespace {

namespace ip = boost::asio::ip;

// A variable that is set but empty counts as unset, so an empty upper-case form still lets the
// lower-case one through.
std::string first_variable(const char* upper, const char* lower) {
  if (const char* v = std::getenv(upper); v && *v) return v;
  if (const char* v = std::getenv(lower); v && *v) return v;
  return {};
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool is_loopback(std::string_view host) {
  if (host == "localhost" || host.ends_with(".localhost")) return true;
  boost::system::error_code ec;
  const auto address = ip::make_address(std::string(host), ec);
  return !ec && address.is_loopback();
}

bool in_network(const ip::address& address, std::string_view cidr) {
  boost::system::error_code ec;
  if (address.is_v4()) {
    const auto net = ip::make_network_v4(cidr, ec);
    if (ec) return false;
    return ip::network_v4(address.to_v4(), net.prefix_length()).canonical() == net.canonical();
  }
  const auto net = ip::make_network_v6(cidr, ec);
  if (ec) return false;
  return ip::network_v6(address.to_v6(), net.prefix_length()).canonical() == net.canonical();
}

// One NO_PROXY entry against a lower-case host and its port.
bool entry_matches(std::string_view entry, std::string_view host, unsigned short port) {
  if (entry == "*") return true;
  boost::system::error_code ec;
  const auto address = ip::make_address(std::string(host), ec);
  // Saved now because ec is used again below for parsing the entry's own host.
  const bool host_is_ip = !ec;
  if (entry.find('/') != std::string_view::npos) return host_is_ip && in_network(address, entry);

  std::string_view entry_host = entry;
  std::string_view entry_port;
  // "[::1]:80", "host:80", or a bare IPv6 address with several colons
  if (entry.starts_with('[')) {
    const auto close = entry.find(']');
    if (close == std::string_view::npos) return false;
    // For "[::1]:80" close is 4, so the host is the three characters "::1" and the port text
    // starts at index 6.
    entry_host = entry.substr(1, close - 1);
    if (entry.size() > close + 1 && entry[close + 1] == ':') entry_port = entry.substr(close + 2);
  } else if (std::count(entry.begin(), entry.end(), ':') == 1) {
    const auto colon = entry.find(':');
    entry_host = entry.substr(0, colon);
    entry_port = entry.substr(colon + 1);
  }
  // An entry without a port applies to every port.
  if (!entry_port.empty() && entry_port != std::to_string(port)) return false;

  const auto entry_address = ip::make_address(std::string(entry_host), ec);
  if (!ec) return host_is_ip && entry_address == address;
  // "*.example.com" is cut to ".example.com", which matches "api.example.com" but not
  // "example.com" itself.
  if (entry_host.starts_with("*.")) entry_host.remove_prefix(1);
  if (entry_host.starts_with('.')) return host.ends_with(entry_host);
  // "example.com" covers the domain and its subdomains
  return host == entry_host ||
         (host.size() > entry_host.size() && host.ends_with(entry_host) &&
          host[host.size() - entry_host.size() - 1] == '.');
}

bool bypassed(std::string_view no_proxy, std::string_view host, unsigned short port) {
  std::size_t start = 0;
  // The bound is inclusive: without a further comma, end becomes size() and start then size() + 1,
  // which stops the loop. Empty entries, as from a trailing comma, are skipped.
  while (start <= no_proxy.size()) {
    auto end = no_proxy.find(',', start);
    if (end == std::string_view::npos) end = no_proxy.size();
    const auto entry = text::to_lower(trim(no_proxy.substr(start, end - start)));
    if (!entry.empty() && entry_matches(entry, host, port)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

proxy_settings proxy_settings::from_environment() {
  return {first_variable("HTTP_PROXY", "http_proxy"), first_variable("NO_PROXY", "no_proxy")};
}

std::optional<proxy_endpoint> select_proxy(const proxy_settings& settings, std::string_view host,
                                           unsigned short port, std::string& error) {
  if (settings.http_proxy.empty()) return std::nullopt;
  const auto target = text::to_lower(host);
  // Checked before the proxy URL is parsed, so a malformed setting causes no error for hosts that
  // bypass the proxy.
  if (is_loopback(target) || bypassed(settings.no_proxy, target, port)) return std::nullopt;

  std::string text = settings.http_proxy;
  // Without a scheme, the "proxy" in "proxy:3128" would itself be read as the scheme.
  if (text.find("://") == std::string::npos) text = "http://" + text;
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed || parsed->encoded_host().empty()) {
    error = "invalid proxy address \"" + settings.http_proxy + "\"";
    return std::nullopt;
  }
  const auto& u = *parsed;
  if (!text::iequals(u.scheme(), "http")) {
    error = "proxy scheme \"" + std::string(u.scheme()) + "\" is not supported";
    return std::nullopt;
  }
  proxy_endpoint proxy;
  proxy.host = u.host_type() == boost::urls::host_type::ipv6 ? u.host_ipv6_address().to_string()
                                                             : std::string(u.host());
  if (u.has_port()) {
    const auto port = port_value(u.port());
    if (!port) {
      error = "invalid proxy address \"" + settings.http_proxy + "\": bad port";
      return std::nullopt;
    }
    proxy.port = *port;
  }
  // user() and password() are percent-decoded, so "a%40b:c" in the URL is encoded as "a@b:c".
  if (u.has_userinfo()) proxy.authorization = "Basic " + text::base64_encode(u.user() + ":" + u.password());
  return proxy;
}

}  // namespace platform::http::detail
