/*
 * Gzips answer bodies held in memory and keeps Vary in step with that. compress_answer() first
 * leaves out the answers it must not change, then marks the rest as varying, and only then looks
 * at what the client accepts.
 */
#include "platform/web/compression.hpp"

#include "platform/text/ascii.hpp"
#include "platform/web/accept_encoding.hpp"
#include "platform/web/gzip.hpp"

namespace platform::web {

namespace bhttp = http::beast::http;

void add_vary(bhttp::fields& headers, std::string_view field_name) {
  const auto found = headers.find(bhttp::field::vary);
  if (found == headers.end()) {
    headers.set(bhttp::field::vary, field_name);
    return;
  }
  std::string_view list = found->value();
  for (std::string_view rest = list; !rest.empty();) {
    const auto comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // Compares whole names, since a plain search would find "Accept" inside "Accept-Encoding".
    if (name == "*" || text::iequals(name, field_name)) return;
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
  }
  // list points into the stored field, so it is copied into a new string before set replaces that
  // field.
  headers.set(bhttp::field::vary, std::string(list) + ", " + std::string(field_name));
}

void vary_on_accept_encoding(bhttp::fields& headers) { add_vary(headers, "Accept-Encoding"); }

void compress_answer(std::string_view accept_encoding, http::server_response& res) {
  // A part (206) is a range of the unencoded representation, so it stays as it is.
  const bool bodiless = res.status / 100 == 1 || res.status == 204 || res.status == 304;
  const bool partial = res.status == 206;
  if (bodiless || partial || res.shared_body || res.file || res.body.size() < min_gzip_size ||
      res.headers.count(bhttp::field::content_encoding) != 0 ||
      !compressible_type(res.headers[bhttp::field::content_type]))
    return;
  // Comes before the client's check, because a cache must also know that the plain answer depends
  // on Accept-Encoding.
  vary_on_accept_encoding(res.headers);
  if (!accepts_gzip(accept_encoding)) return;
  std::string packed = gzip(res.body, page_gzip_level);
  // When gzip saves nothing, the plain body stays and no coding is declared.
  if (packed.size() >= res.body.size()) return;
  res.body = std::move(packed);
  res.headers.set(bhttp::field::content_encoding, "gzip");
}

}  // namespace platform::web
