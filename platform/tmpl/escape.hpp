// Escapers for the places an interpolated value can land in an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace platform::tmpl::detail {

// The value that replaces a URL whose scheme is not allowed.
inline constexpr std::string_view unsafe_url = "#ZgotmplZ";

// & < > " ' as character references: safe in text and in quoted attribute values.
void append_html_escaped(std::string& out, std::string_view s);

// True when s, placed at the start of a URL, is a relative reference or uses http, https or
// mailto. Placed after other text of a URL's start, s may not bring a scheme of its own.
bool url_scheme_allowed(std::string_view s, bool at_start);

// Percent-encodes what may not appear in a URL (keeping valid %XX escapes), then escapes
// what is left that a quoted attribute needs (& and ').
void append_url_attr(std::string& out, std::string_view s);

}  // namespace platform::tmpl::detail
