// The answer the request cycle gives a request whatever its body, known from the head alone:
// installed as the server's answer_before_body, it refuses an upload to nowhere before a byte
// of it is read or spooled.
#pragma once

#include "platform/http/server.hpp"
#include "platform/web/router.hpp"
#include "platform/web/static_files.hpp"

namespace platform::web {

// 405 for a method outside the recognised ones, 400 for a path or query that does not
// decode, 404 when no route takes the method and path (and, for GET and HEAD, no static file
// the path); 0 when the cycle reads the body or would answer otherwise. statics is null when
// the application has none.
unsigned answer_before_body(const router& routes, const static_files* statics,
                            const http::beast::http::request_header<>& head);

}  // namespace platform::web
