// The request cycle's compression of answers built in memory (pages, listings, failure pages).
#pragma once

#include <string_view>

#include "platform/http/server.hpp"

namespace platform::web {

// Adds a header field's name to the answer's Vary, unless it is there already (or "*" is).
void add_vary(http::beast::http::fields& headers, std::string_view field_name);

// Adds Accept-Encoding to the answer's Vary, unless it is there already.
void vary_on_accept_encoding(http::beast::http::fields& headers);

// Gzips the body of an answer of a compressible type and of at least min_gzip_size bytes when
// accept_encoding asks for it, and marks every such answer as varying with Accept-Encoding.
// Answers that carry a coding already, have no body by their status, or whose body is shared
// or a file (static files, which choose their coding themselves) are left as they are.
void compress_answer(std::string_view accept_encoding, http::server_response& res);

}  // namespace platform::web
