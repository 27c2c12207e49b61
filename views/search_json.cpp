#include "views/search_json.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/resource_kinds.hpp"
#include "platform/http/codec.hpp"

namespace views {

namespace {

using platform::tmpl::value;

// Readers of the view's parts; the view always holds what they read, so what is missing or of
// another type reads as empty rather than failing.
const value& Get(const value& v, std::string_view key) {
  static const value missing;
  const auto* m = v.if_map();
  if (!m) return missing;
  auto it = m->find(key);
  return it == m->end() ? missing : it->second;
}

value Field(const value& v, std::string_view name) {
  value out;
  if (const auto* r = v.if_record()) r->field(name, out);
  return out;
}

std::string Text(const value& v) {
  const auto* s = v.if_string();
  return s ? *s : std::string();
}

std::int64_t Number(const value& v) {
  const auto* n = v.if_int();
  return n ? *n : 0;
}

bool Yes(const value& v) {
  const auto* b = v.if_bool();
  return b && *b;
}

const platform::tmpl::list& Items(const value& v) {
  static const platform::tmpl::list none;
  const auto* l = v.if_list();
  return l ? *l : none;
}

// A text cut where the searched words occur: pieces that in order give the text back, the
// matches marked. An unmatched text is one piece; an empty one, none.
boost::json::array Parts(const value& text, const value& marks) {
  boost::json::array parts;
  auto add = [&](const value& piece, bool mark) {
    const std::string t = Text(piece);
    if (!t.empty()) parts.push_back(boost::json::object{{"text", t}, {"mark", mark}});
  };
  if (marks.is_null()) {
    add(text, false);
    return parts;
  }
  for (const auto& pair : Items(marks)) {
    const auto& halves = Items(pair);
    if (halves.size() != 2) continue;
    add(halves[0], false);
    add(halves[1], true);
  }
  return parts;
}

boost::json::object HitJSON(const value& hit, std::string_view portal) {
  const std::string word = Text(Field(hit, "Word"));
  const std::string id = Text(Field(hit, "ID"));
  const std::string path = Text(Field(hit, "Path"));
  const value name = Field(hit, "Name"), short_description = Field(hit, "Short");
  value logo;
  const value record = Field(hit, "Record");
  if (const auto* kind = models::ResourceKindOf(record))
    kind->readText(record, models::ResourceText::Logo, logo);
  return {{"kind", word},
          {"id", id},
          {"name", Text(name)},
          {"short_description", Text(short_description)},
          {"logo", Text(logo)},
          {"path", path},
          {"url", std::string(portal) + path},
          {"api_path", "/api/v1/" + word + "/" + platform::http::path_segment_escape(id)},
          {"name_parts", Parts(name, Field(hit, "NameMarks"))},
          {"short_description_parts", Parts(short_description, Field(hit, "ShortMarks"))}};
}

boost::json::object FacetsJSON(const value& facets) {
  boost::json::object out;
  for (const auto& facet : Items(facets)) {
    boost::json::array values;
    // The page shows the first values and the rest behind "show all"; a program gets all.
    for (const char* part : {"Values", "More"}) {
      for (const auto& v : Items(Get(facet, part)))
        values.push_back(boost::json::object{{"value", Text(Get(v, "Value"))},
                                             {"label", Text(Get(v, "Label"))},
                                             {"count", Number(Get(v, "Count"))},
                                             {"active", Yes(Get(v, "Chosen"))}});
    }
    out[Text(Get(facet, "Key"))] =
        boost::json::object{{"label", Text(Get(facet, "Label"))}, {"values", std::move(values)}};
  }
  return out;
}

// The active filters, facet by facet, the values in the order the query gave them.
boost::json::object FiltersJSON(const value& chips) {
  boost::json::object out;
  for (const auto& chip : Items(chips)) {
    boost::json::value& values = out[Text(Get(chip, "Key"))];
    if (!values.is_array()) values.emplace_array();
    values.as_array().emplace_back(Text(Get(chip, "Value")));
  }
  return out;
}

}  // namespace

boost::json::value SearchJSON(const value& view, std::string_view portal) {
  boost::json::array hits;
  for (const auto& hit : Items(Get(view, "Hits"))) hits.push_back(HitJSON(hit, portal));
  return boost::json::object{
      {"q", Text(Get(view, "Word"))},
      {"sort", Text(Get(view, "Sort"))},
      {"filters", FiltersJSON(Get(view, "Chips"))},
      {"paging", boost::json::object{{"page", Number(Get(view, "Page"))},
                                     {"per_page", Number(Get(view, "PerPage"))},
                                     {"pages", Number(Get(view, "Pages"))},
                                     {"total", Number(Get(view, "Total"))},
                                     {"first", Number(Get(view, "From"))},
                                     {"last", Number(Get(view, "To"))},
                                     {"unfiltered_total", Number(Get(view, "AnswerTotal"))}}},
      {"facets", FacetsJSON(Get(view, "Facets"))},
      {"hits", std::move(hits)}};
}

}  // namespace views
