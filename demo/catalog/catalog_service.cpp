/*
 * Answers the demo catalog's HTTP requests from a record store and a workspace. answer splits the
 * target into decoded path segments, serves logos, checks the token and passes v1 paths to
 * answer_v1, which picks a handler by the path's shape and runs it if the method fits. The
 * handlers look up records, search, or list and extend the workspace. Failures share one JSON form
 * with a code and a message.
 */
#include "demo/catalog/catalog_service.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <functional>

#include "platform/http/codec.hpp"

namespace catalog_demo {
namespace {

namespace json = boost::json;

constexpr std::string_view json_type = "application/json; charset=utf-8";

reply json_reply(unsigned status, const json::value& value) {
  return reply{status, std::string(json_type), json::serialize(value), nullptr, {}};
}

reply error_reply(unsigned status, std::string_view message) {
  return json_reply(status, json::object{{"code", status}, {"message", message}});
}

reply method_not_allowed(std::string_view allowed) {
  reply r = error_reply(405, "method not allowed");
  r.headers.emplace_back("Allow", allowed);
  return r;
}

// Quotes and control characters in a requested ID or word come out escaped, so the message shows
// plainly where the value begins and ends.
std::string json_quoted(std::string_view text) { return json::serialize(json::string(text)); }

// The first value of a query parameter; nullopt when absent.
std::optional<std::string> first_value(const platform::http::param_list& params,
                                       std::string_view key) {
  // For word=a&word=b this gives "a". A key with an empty value gives an empty string, which
  // differs from an absent key.
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return std::nullopt;
}

}  // namespace

catalog_service::catalog_service(const catalog_store& store, workspace_store& workspace,
                                 std::optional<std::string> token, bool validators)
    : store_(store),
      workspace_(workspace),
      token_(std::move(token)),
      validators_(validators),
      searches_(store) {}

reply catalog_service::answer(const request_view& request) const {
  std::string_view target = request.target;
  std::size_t question = target.find('?');
  std::string_view path = target.substr(0, question);
  std::string_view query =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);

  // Split before decoding, so an escaped "/" stays inside its segment.
  std::vector<std::string> segments;
  // Empty pieces from leading, doubled or trailing slashes are dropped: "/v1//search/byWord" gives
  // v1, search and byWord.
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view raw = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (raw.empty()) continue;
    auto segment = platform::http::path_unescape(raw);
    if (!segment) return error_reply(400, "malformed escape in the path");
    segments.push_back(std::move(*segment));
  }

  // Logos are answered before the token is checked, so they need no authorization.
  if (segments.size() == 2 && segments[0] == "logos") {
    return request.method == "GET" ? logo(segments[1]) : method_not_allowed("GET");
  }
  if (segments.empty() || segments[0] != "v1") return error_reply(404, "no such path");
  // Without a configured token this test is skipped. With one, the header's value must equal it in
  // full, and an absent header counts as a mismatch.
  if (token_ && request.authorization != std::optional<std::string_view>(*token_)) {
    return error_reply(401, "missing or wrong authorization");
  }
  return answer_v1(request, segments, query);
}

reply catalog_service::answer_v1(const request_view& request,
                                 const std::vector<std::string>& segments,
                                 std::string_view query) const {
  auto type = segments.size() >= 3 ? parse_type_word(segments[1]) : std::nullopt;
  std::string_view allowed = "GET";
  // The handler is only chosen here and runs after the method check, so a wrong method changes
  // nothing and gets 405 with the allowed one. An unknown path gets 404 whatever its method. The
  // lambdas capture by reference and must not outlive this call.
  std::function<reply()> action;
  // Three segments always mean an ID, so a third segment "multi" without a list after it is looked
  // up as a record's ID.
  if (type && segments.size() == 3) {
    action = [&] { return by_id(*type, segments[2]); };
  } else if (type && segments.size() == 4 && segments[2] == "multi") {
    action = [&] { return multi(*type, segments[3]); };
  } else if (segments.size() == 3 && segments[1] == "search" && segments[2] == "byWord") {
    action = [&] { return search(query, request.if_none_match); };
  } else if (segments.size() == 3 && segments[1] == "workspace" && segments[2] == "list") {
    action = [&] { return json_reply(200, workspace_.to_json()); };
  } else if (segments.size() == 2 && segments[1] == "workspace") {
    allowed = "POST";
    action = [&] { return add_to_workspace(query); };
  } else {
    return error_reply(404, "no such path");
  }
  return request.method == allowed ? action() : method_not_allowed(allowed);
}

reply catalog_service::by_id(resource_type type, const std::string& id) const {
  const std::string* record = store_.find_json(type, id);
  if (record == nullptr) {
    return error_reply(
        404, "no " + std::string(type_word(type)) + " resource with ID " + json_quoted(id));
  }
  return reply{200, std::string(json_type), *record, nullptr, {}};
}

// IDs arrive as one segment "[a b]"; unknown IDs are left out of the answer.
reply catalog_service::multi(resource_type type, std::string_view ids) const {
  // The brackets are optional. "[b  a b]" is cut at each blank into b, an empty piece, a and b;
  // the empty piece is skipped, and the records found keep the request's order and its repeats.
  if (ids.starts_with('[')) ids.remove_prefix(1);
  if (ids.ends_with(']')) ids.remove_suffix(1);
  json::array out;
  while (!ids.empty()) {
    std::size_t blank = ids.find(' ');
    std::string id(ids.substr(0, blank));
    ids = blank == std::string_view::npos ? std::string_view{} : ids.substr(blank + 1);
    if (const json::object* record = id.empty() ? nullptr : store_.find(type, id))
      out.push_back(*record);
  }
  return json_reply(200, out);
}

reply catalog_service::search(std::string_view query,
                              std::optional<std::string_view> if_none_match) const {
  std::string error;
  auto params = platform::http::form_decode(query, error);
  if (!params) return error_reply(400, error);
  // A missing word is searched as the empty word.
  const auto found = searches_.find(first_value(*params, "word").value_or(""));
  // With validators off, no ETag is sent and If-None-Match is ignored. With them on, a matching
  // tag gets 304 with the ETag and no body.
  if (!validators_) return reply{200, std::string(json_type), "", found->json, {}};
  if (if_none_match && none_match_names(*if_none_match, found->etag))
    return reply{304, "", "", nullptr, {{"ETag", found->etag}}};
  return reply{200, std::string(json_type), "", found->json, {{"ETag", found->etag}}};
}

reply catalog_service::add_to_workspace(std::string_view query) const {
  std::string error;
  auto params = platform::http::form_decode(query, error);
  if (!params) return error_reply(400, error);
  std::string word = first_value(*params, "rtype").value_or("");
  auto type = parse_type_word(word);
  if (!type) return error_reply(400, "unknown resource type " + json_quoted(word));
  auto id = first_value(*params, "id");
  if (!id || id->empty()) return error_reply(400, "missing id");
  // Type, ID and the record's existence are all checked before the workspace is touched, so a
  // refused request leaves it unchanged. A successful add answers with the whole workspace, not
  // just the new entry.
  if (store_.find(*type, *id) == nullptr) {
    return error_reply(404, "no " + word + " resource with ID " + json_quoted(*id));
  }
  if (!workspace_.add(*type, *id, error))
    return error_reply(500, "cannot keep the workspace: " + error);
  return json_reply(201, workspace_.to_json());
}

reply catalog_service::logo(const std::string& file) const {
  const logo_file* found = store_.find_logo(file);
  if (found == nullptr) return error_reply(404, "no such logo");
  return reply{200, found->content_type, found->bytes, nullptr, {{"Cache-Control", "public, max-age=3600"}}};
}

}  // namespace catalog_demo
