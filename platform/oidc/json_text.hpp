// Small helpers shared by the units that read provider JSON.
#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <string_view>

namespace platform::oidc::detail {

// The member as text; empty when it is absent or not text.
std::string text_member(const boost::json::object& o, std::string_view key);

// Provider-supplied text for an error line: JSON-quoted, so it cannot break the line.
std::string quoted(std::string_view text);

// A quoted, length-capped excerpt of a provider's answer for error texts.
std::string excerpt(std::string_view body);

}  // namespace platform::oidc::detail
