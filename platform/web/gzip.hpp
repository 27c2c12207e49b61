// gzip (RFC 1952) through zlib, and which answers are worth it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::web {

// Files are compressed once and kept, so they get the best ratio; pages on every request.
inline constexpr int file_gzip_level = 9;
inline constexpr int page_gzip_level = 6;

// Below this a body fits in a packet or two either way, and the gzip frame would eat most of
// what compression saves.
inline constexpr std::size_t min_gzip_size = 1024;

// The gzip member of text at the level (1-9).
std::string gzip(std::string_view text, int level);

// Text-like media types (text/*, JSON, XML, JavaScript, SVG, WebAssembly): types that are
// compressed already (images, fonts, archives) would only grow.
bool compressible_type(std::string_view content_type);

}  // namespace platform::web
