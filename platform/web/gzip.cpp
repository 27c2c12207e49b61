/*
 * Compresses a whole buffer into one gzip member in memory, and tells from a Content-Type value
 * whether a body is of a kind that shrinks.
 */
#include "platform/web/gzip.hpp"

#include <zlib.h>

#include <array>
#include <stdexcept>

#include "platform/text/ascii.hpp"

namespace platform::web {

std::string gzip(std::string_view text, int level) {
  z_stream z{};
  // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("gzip: deflateInit2 failed");
  // deflateBound gives an upper limit on the compressed size, which is what lets one Z_FINISH call
  // do the work without a loop that grows the buffer.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  // Cuts the buffer from that limit to the bytes written. The status is tested only after
  // deflateEnd, so zlib's state is freed before a throw.
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("gzip: deflate did not finish");
  return out;
}

bool compressible_type(std::string_view content_type) {
  // "Text/HTML ; charset=utf-8" becomes "text/html"; without a ";" find gives npos and the whole
  // value is kept.
  std::string type = text::to_lower(content_type.substr(0, content_type.find(';')));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  constexpr std::array<std::string_view, 5> other_types{"application/json",
                                                        "application/javascript", "application/xml",
                                                        "application/wasm", "image/svg+xml"};
  if (type.starts_with("text/")) return true;
  for (auto t : other_types)
    if (type == t) return true;
  return type.ends_with("+json") || type.ends_with("+xml");
}

}  // namespace platform::web
