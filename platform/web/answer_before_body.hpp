// The answer the request cycle gives a request whatever its body, known from the head alone:
// installed as the server's answer_before_body, it refuses an upload to nowhere before a byte
// of it is read or spooled, and tells the server how much body the route takes.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/http/server.hpp"
#include "platform/web/failure_page.hpp"
#include "platform/web/router.hpp"
#include "platform/web/static_files.hpp"

namespace platform::web {

struct head_verdict {
  std::optional<failure> refusal;  // the failure page to answer at once
  std::uint64_t body_limit = std::numeric_limits<std::uint64_t>::max();  // else: the route's
  std::string allow{};  // of a 405 refusal: what the path answers
};

// Refused: 405 for a method outside the recognised ones, 400 for a path or query that does not
// decode, 404 when no route takes the method and path (and, for GET and HEAD, no static file the
// path), 403 for a cross-site request to a route that refuses them, 413 for a declared length
// over the route's body limit. Otherwise the body limit of
// the route (none for a static file). statics is null when the application has none.
head_verdict answer_before_body(const router& routes, const static_files* statics,
                                const http::beast::http::request_header<>& head);

}  // namespace platform::web
