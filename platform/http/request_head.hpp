// The parts of an outgoing request: where it goes and the bytes of its head (internal to the client).
#pragma once

#include "platform/http/client.hpp"

#include <string>
#include <string_view>

namespace platform::http::detail {

struct target {
  std::string host;         // to connect to; IPv6 without brackets
  unsigned short port = 80;
  std::string authority;    // host[:port] as in the URL, for the Host header
  std::string origin_form;  // path and query: "/v1/x?a=b"
};

// Parses an absolute http:// URL; false with an error text otherwise.
bool parse_target(std::string_view url, target& out, std::string& error);

// The URL as shown in error texts: a password in it is replaced by "***".
std::string shown_url(std::string_view url);

// Request line and header lines, ending with the blank line. The given headers go out as
// given, in order; Host is added when none is given and Content-Length when there is a body
// (or has_body, or the method is POST, PUT or PATCH). request_target is the origin form, or
// the absolute URL when talking to a proxy, which proxy_authorization (if any) is for.
// Empty with an error text when a method, header name or value could break the framing.
std::string build_head(const client_request& request, const target& t, std::string_view request_target,
                       std::string_view proxy_authorization, std::string& error);

}  // namespace platform::http::detail
