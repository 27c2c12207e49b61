// Escapers for the places an interpolated value can land in an HTML page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tmpl::detail {

// The value that replaces a URL whose scheme is not allowed.
inline constexpr std::string_view unsafe_url = "#ZgotmplZ";

class output_buffer;

// The escapers append to Out, a std::string or a template run's output_buffer.

// & < > " ' as character references: safe in text and in quoted attribute values.
template <class Out>
void append_html_escaped(Out& out, std::string_view s);

// True when s, placed at the start of a URL, is a relative reference or uses http, https or
// mailto. Placed after other text of a URL's start, s may not bring a scheme of its own.
bool url_scheme_allowed(std::string_view s, bool at_start);

// Percent-encodes what may not appear in a URL (keeping valid %XX escapes), then escapes
// what is left that a quoted attribute needs (& and ').
template <class Out>
void append_url_attr(Out& out, std::string_view s);

// A srcset list: each candidate's URL passes the scheme filter (else the candidate becomes
// unsafe_url, as does one whose descriptor is more than letters, digits and spaces) and is
// escaped as a URL attribute.
template <class Out>
void append_srcset(Out& out, std::string_view s);

// The ways the escapers look for the bytes they replace, a byte at a time or sixteen at once;
// every way finds the same bytes, and the escapers take the last this processor has.
enum class scan_way { bytes, sse2, ssse3 };
std::vector<scan_way> scan_ways();
// Where the first byte of s lies that append_html_escaped (with url, append_url_attr) does not
// copy as it is, found the given way; s.size() when there is none.
std::size_t first_special(std::string_view s, bool url, scan_way way);

}  // namespace platform::tmpl::detail
