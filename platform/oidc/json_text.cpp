/*
 * Reads text members out of provider JSON and turns provider text into quoted, capped strings for
 * error messages.
 */
#include "platform/oidc/json_text.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace platform::oidc::detail {

std::string text_member(const boost::json::object& o, std::string_view key) {
  auto it = o.find(key);
  if (it == o.end() || !it->value().is_string()) return {};
  return std::string(it->value().get_string());
}

std::string quoted(std::string_view text) {
  return boost::json::serialize(boost::json::string(text));
}

std::string excerpt(std::string_view body) {
  constexpr std::size_t limit = 200;
  // The cut comes before the quoting: 250 bytes become 200 plus "...", and escapes may lengthen
  // the result further.
  std::string shown(body.substr(0, limit));
  if (body.size() > limit) shown += "...";
  return quoted(shown);
}

}  // namespace platform::oidc::detail
