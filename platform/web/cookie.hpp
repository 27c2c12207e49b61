// Reading a cookie from a request's Cookie header.
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// The value of the cookie `name` in a Cookie header; empty when it is not there.
std::string cookie_value(std::string_view header, std::string_view name);

}  // namespace platform::web
