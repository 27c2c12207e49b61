// Percent-encoding and form codecs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

using form_values = std::map<std::string, std::vector<std::string>>;  // keys in byte order
using param_list = std::vector<std::pair<std::string, std::string>>;  // order kept

// Query escaping: space becomes "+", every byte but A-Z a-z 0-9 - _ . ~ becomes %XX.
std::string query_escape(std::string_view text);

// Query unescaping: %XX (either case) becomes the byte, "+" a space. On a bad escape returns
// nullopt and sets error to `invalid URL escape "%zz"` (the "%" and at most two more bytes).
std::optional<std::string> query_unescape(std::string_view text, std::string& error);

// One path segment: every byte but A-Z a-z 0-9 - . _ ~ becomes %XX, and the dots of "." and
// ".." too, so that the segment is never taken for a dot segment.
std::string path_segment_escape(std::string_view text);
// The same, appended to out.
void append_path_segment_escaped(std::string& out, std::string_view text);

// Percent-decoding of a URL path ("+" stays). nullopt on a bad escape.
std::optional<std::string> path_unescape(std::string_view path);

// key=value pairs joined by "&", keys ascending, each value of a key in order, query-escaped.
std::string form_encode(const form_values& values);

// Decodes "a=1&b=2" (query strings and x-www-form-urlencoded bodies) in order.
// nullopt with an error text when an escape is bad.
std::optional<param_list> form_decode(std::string_view text, std::string& error);

}  // namespace platform::http
