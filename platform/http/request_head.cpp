/*
 * Turns a request URL into the pieces needed to connect and to address the server, and composes
 * the request head as one string. parse_target splits the URL into a connection host and port, the
 * authority for the Host header and the origin form for the request line. build_head checks the
 * method and all headers before it appends anything, so a rejected request yields an empty string
 * and not a partial head. shown_url stands apart and only masks passwords for messages.
 */
#include "platform/http/request_head.hpp"

#include "platform/http/url_port.hpp"
#include "platform/text/ascii.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <algorithm>
#include <cctype>

namespace platform::http::detail {
namespace {

// RFC 9110 token characters, as method words and header names must be made of.
bool is_token(std::string_view text) {
  static constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || specials.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A value may hold no line break or other control byte but the tab.
bool is_field_value(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); });
}

// POST, PUT and PATCH state a length even with nothing to send, giving "Content-Length: 0".
bool sends_length(const client_request& r) {
  return !r.body.empty() || r.has_body || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
}

}  // namespace

// On failure out may already be partly filled, for instance with the host when the port is bad, so
// use it only after true.
bool parse_target(std::string_view url, target& out, std::string& error) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) {
    // Boost.URL's own messages ("mismatch") say little to a reader of the log.
    error = boost::urls::parse_uri_reference(url) ? "URL is not absolute" : "invalid URL";
    return false;
  }
  const auto& u = *parsed;
  if (text::iequals(u.scheme(), "https")) {
    error = "https is not supported (plain http:// only)";
    return false;
  }
  if (!text::iequals(u.scheme(), "http")) {
    error = "unsupported protocol scheme \"" + std::string(u.scheme()) + "\"";
    return false;
  }
  if (u.encoded_host().empty()) {
    error = "no host in request URL";
    return false;
  }
  // The connection host loses the IPv6 brackets so that it can be parsed as an address; the
  // authority below keeps them.
  switch (u.host_type()) {
    case boost::urls::host_type::ipv6:
      out.host = u.host_ipv6_address().to_string();
      break;
    case boost::urls::host_type::ipvfuture:
      error = "unsupported host address in request URL";
      return false;
    default:
      out.host = u.host();
  }
  out.port = 80;
  if (u.has_port() && !u.port().empty()) {
    const auto port = port_value(u.port());
    if (!port) {
      error = "invalid port \"" + std::string(u.port()) + "\" in request URL";
      return false;
    }
    out.port = *port;
  }
  // Built from host and port alone, so user information in the URL does not reach the Host header.
  out.authority = u.encoded_host();
  if (u.has_port() && !u.port().empty()) out.authority.append(":").append(u.port());
  out.origin_form = u.encoded_path().empty() ? "/" : std::string(u.encoded_path());
  if (u.has_query()) out.origin_form.append("?").append(u.encoded_query());
  return true;
}

std::string shown_url(std::string_view url) {
  auto parsed = boost::urls::parse_uri(url);
  // Text that does not parse as an absolute URL is returned unchanged.
  if (!parsed || !parsed->has_password()) return std::string(url);
  // The parse result is only a view of the caller's text; changing the password needs an owning
  // copy.
  boost::urls::url copy(*parsed);
  copy.set_encoded_password("***");
  return std::string(copy.buffer());
}

std::string build_head(const client_request& request, const target& t, std::string_view request_target,
                       std::string_view proxy_authorization, std::string& error) {
  if (!is_token(request.method)) {
    error = "invalid method \"" + request.method + "\"";
    return {};
  }
  // Only a reservation to avoid regrowth. The 4 added per header below are ": " and the line
  // break; the 64 leaves room for fixed text.
  std::size_t size = request.method.size() + request_target.size() + t.authority.size() + 64;
  bool has_host = false;
  for (const auto& [name, value] : request.headers) {
    if (!is_token(name)) {
      error = "invalid header field name \"" + name + "\"";
      return {};
    }
    if (!is_field_value(value)) {
      error = "invalid header field value for \"" + name + "\"";
      return {};
    }
    has_host = has_host || text::iequals(name, "Host");
    size += name.size() + value.size() + 4;
  }

  std::string head;
  head.reserve(size);
  head.append(request.method).append(" ").append(request_target).append(" HTTP/1.1\r\n");
  if (!has_host) head.append("Host: ").append(t.authority).append("\r\n");
  // The framing of the body is ours to state; a given length could contradict it.
  if (sends_length(request)) head.append("Content-Length: ").append(std::to_string(request.body.size())).append("\r\n");
  if (!proxy_authorization.empty()) head.append("Proxy-Authorization: ").append(proxy_authorization).append("\r\n");
  for (const auto& [name, value] : request.headers) {
    // Dropped in any letter case, since the length line above already describes the body as it
    // will be sent.
    if (text::iequals(name, "Content-Length") || text::iequals(name, "Transfer-Encoding")) continue;
    head.append(name).append(": ").append(value).append("\r\n");
  }
  head.append("\r\n");
  return head;
}

}  // namespace platform::http::detail
