// Escaping of text for HTML pages the framework writes itself.
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// & < > " ' as character references.
std::string html_escape(std::string_view text);

}  // namespace platform::web
