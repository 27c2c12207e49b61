// Reading a request's Accept-Encoding: whether a gzip answer is wanted.
#pragma once

#include <string_view>

namespace platform::web {

// True when the header's list gives gzip (or x-gzip, or "*" when gzip is not named) a weight
// above 0 that is no lower than identity's. An empty header, or one that cannot be read, asks
// for identity. Codings and parameters are matched without regard to case.
bool accepts_gzip(std::string_view accept_encoding);

}  // namespace platform::web
