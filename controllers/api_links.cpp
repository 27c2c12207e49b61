#include "controllers/api_links.hpp"

namespace controllers {

namespace {

using platform::tmpl::value;

std::string TextField(const value& record, std::string_view name) {
  value out;
  if (const auto* r = record.if_record()) r->field(name, out);
  const auto* s = out.if_string();
  return s ? *s : std::string();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SearchPageLinks(const value& view,
                                                                 std::string_view portal) {
  // The page's links are the search page's ("/search?..."); the API answers the same query.
  const std::string api = std::string(portal) + "/api/v1";
  const std::string self = TextField(view, "Self");
  value pager;
  if (const auto* r = view.if_record()) r->field("Pager", pager);
  // The pager leaves First and Last empty on the first and the last page: that is this page.
  auto or_self = [&](std::string link) { return link.empty() ? self : link; };
  std::vector<std::pair<std::string, std::string>> links;
  links.emplace_back("first", api + or_self(TextField(pager, "First")));
  if (auto previous = TextField(pager, "Previous"); !previous.empty())
    links.emplace_back("prev", api + previous);
  if (auto next = TextField(pager, "Next"); !next.empty()) links.emplace_back("next", api + next);
  links.emplace_back("last", api + or_self(TextField(pager, "Last")));
  return links;
}

boost::json::object LinksJSON(const std::vector<std::pair<std::string, std::string>>& links) {
  boost::json::object out;
  for (const auto& [rel, url] : links) out[rel == "prev" ? "previous" : rel] = url;
  return out;
}

std::string LinkHeader(const std::vector<std::pair<std::string, std::string>>& links) {
  std::string out;
  for (const auto& [rel, url] : links) {
    if (!out.empty()) out += ", ";
    out.append("<").append(url).append(">; rel=\"").append(rel).append("\"");
  }
  return out;
}

}  // namespace controllers
