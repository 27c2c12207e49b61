// Refusing state-changing requests that a browser sends on behalf of another site.
#pragma once

#include "platform/http/server.hpp"
#include "platform/web/failure_page.hpp"

namespace platform::web {

// True when the browser says the request comes from another site: Sec-Fetch-Site is
// "cross-site" or "same-site" (any value but "same-origin" and "none"), or, without it, an
// Origin is sent whose host and port differ from the request's Host (or that is "null"). A
// request with neither header, as command-line clients send, is not cross-site. When the
// scheme the browser used is known (a trusted proxy named it), the Origin's must be that one.
bool is_cross_site(const http::beast::http::request_header<>& head, std::string_view scheme = {});

// The 403 such a request gets on a route that refuses cross-site requests.
failure cross_site_refusal();

}  // namespace platform::web
