/*
 * Judges a request from its method, target and headers, before any body arrives. The checks run in
 * a fixed order and the first that fails decides the status; a request that passes them all leaves
 * with its route's body limit.
 */
#include "platform/web/answer_before_body.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/http/codec.hpp"
#include "platform/web/cross_site.hpp"
#include "platform/web/route_lookup.hpp"

namespace platform::web {

namespace bhttp = http::beast::http;

head_verdict answer_before_body(const router& routes, const static_files* statics,
                                const bhttp::request_header<>& head) {
  auto refused = [](unsigned status) { return head_verdict{failure(status)}; };
  const std::string_view method = head.method_string();
  const std::string_view target = head.target();
  // Without a "?" the path is the whole target and the query below is empty. For "/a?b=1" path_end
  // is 2 and the query starts at 3.
  const auto path_end = std::min(target.find('?'), target.size());
  const auto path = http::path_unescape(target.substr(0, path_end));
  if (!is_recognised_method(method)) {
    auto verdict = refused(405);
    // This check precedes the one for a bad path, so the path may have failed to decode; an empty
    // one stands in then.
    verdict.allow = allowed_methods(routes, statics, path.value_or(""));
    return verdict;
  }
  if (!path) return refused(400);
  const std::string_view query = target.substr(std::min(path_end + 1, target.size()));
  const bool static_file_first = method == "GET" || method == "HEAD";
  // A static file ends the checks here, so its query is never decoded.
  if (static_file_first && statics && statics->serve(*path, query, static_request_of(head)))
    return {};
  std::string error;
  // Decoded only to learn whether it can be; the result is dropped.
  if (!query.empty() && !http::form_decode(query, error)) return refused(400);
  const auto match = route_for_request(routes, method, target.substr(0, path_end));
  if (!match) return refused(404);
  const auto& policy = match->route->policy;
  if (policy.refuse_cross_site && is_cross_site(head)) return {cross_site_refusal()};
  // Refused here rather than by the server, so that the route's namespace answers in its form.
  const std::string_view length = head[bhttp::field::content_length];
  // Only a length that parses whole is compared, and one equal to the limit passes. Otherwise the
  // limit returned below is what remains to bound the body.
  std::uint64_t declared = 0;
  const auto [end, unread] =
      std::from_chars(length.data(), length.data() + length.size(), declared);
  if (!length.empty() && unread == std::errc() && end == length.data() + length.size() &&
      declared > policy.body_limit)
    return refused(413);
  return {std::nullopt, policy.body_limit};
}

}  // namespace platform::web
