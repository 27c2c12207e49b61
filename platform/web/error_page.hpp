// The default error pages: small self-contained HTML titled with the status's reason phrase.
#pragma once

#include "platform/http/server.hpp"

namespace platform::web {

http::server_response error_page(unsigned status);

}  // namespace platform::web
