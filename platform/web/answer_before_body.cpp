#include "platform/web/answer_before_body.hpp"

#include <algorithm>
#include <string>

#include "platform/http/codec.hpp"

namespace platform::web {

namespace bhttp = http::beast::http;

unsigned answer_before_body(const router& routes, const static_files* statics,
                            const bhttp::request_header<>& head) {
  const std::string_view method = head.method_string();
  if (!is_recognised_method(method)) return 405;
  const std::string_view target = head.target();
  const auto path_end = std::min(target.find('?'), target.size());
  const auto path = http::path_unescape(target.substr(0, path_end));
  if (!path) return 400;
  const std::string_view query = target.substr(std::min(path_end + 1, target.size()));
  const bool static_file_first = method == "GET" || method == "HEAD";
  if (static_file_first && statics && statics->serve(*path, query, static_request_of(head)))
    return 0;
  std::string error;
  if (!query.empty() && !http::form_decode(query, error)) return 400;
  return routes.match(method, *path) ? 0 : 404;
}

}  // namespace platform::web
