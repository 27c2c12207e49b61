#include "search/json.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/resource_kinds.hpp"
#include "search/hit_card.hpp"

namespace search {

namespace {

using platform::tmpl::value;

// Readers of the view's records; the view always holds what they read, so what is missing or
// of another type reads as empty rather than failing.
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
  for (const auto& piece : Items(marks)) {
    add(Field(piece, "Plain"), false);
    add(Field(piece, "Mark"), true);
  }
  return parts;
}

// The facts of the hit's card, as an English card writes them, with their numbers (a count,
// GiB, euro cents) where they have one: none for a price the catalog does not give.
boost::json::array FactsJSON(const value& facts) {
  boost::json::array out;
  const auto* kept = facts.as<HitFacts>();
  if (!kept) return out;
  for (const Fact& fact : kept->facts) {
    boost::json::object o{{"key", fact.key}, {"text", FactText(fact, pages::SourceLanguage())}};
    if (fact.form != Fact::Form::Text && (fact.form != Fact::Form::Price || fact.number > 0))
      o["number"] = fact.number;
    out.push_back(std::move(o));
  }
  return out;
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
          {"api_path", models::ApiRecordPath(word, id)},
          {"name_parts", Parts(name, Field(hit, "NameMarks"))},
          {"short_description_parts", Parts(short_description, Field(hit, "ShortMarks"))},
          {"facts", FactsJSON(Field(hit, "Facts"))}};
}

boost::json::object FacetsJSON(const value& facets) {
  boost::json::object out;
  for (const auto& facet : Items(facets)) {
    boost::json::array values;
    // The page shows the first values and the rest behind "show all"; a program gets all.
    for (const char* part : {"Values", "More"}) {
      const value listed = Field(facet, part);
      for (const auto& v : Items(listed))
        values.push_back(boost::json::object{{"value", Text(Field(v, "Value"))},
                                             {"label", Text(Field(v, "Label"))},
                                             {"count", Number(Field(v, "Count"))},
                                             {"active", Yes(Field(v, "Chosen"))}});
    }
    out[Text(Field(facet, "Key"))] =
        boost::json::object{{"label", Text(Field(facet, "Label"))}, {"values", std::move(values)}};
  }
  return out;
}

// The active filters, facet by facet, the values in the order the query gave them.
boost::json::object FiltersJSON(const value& chips) {
  boost::json::object out;
  for (const auto& chip : Items(chips)) {
    boost::json::value& values = out[Text(Field(chip, "Key"))];
    if (!values.is_array()) values.emplace_array();
    values.as_array().emplace_back(Text(Field(chip, "Value")));
  }
  return out;
}

}  // namespace

boost::json::value SearchJSON(const value& view, std::string_view portal) {
  boost::json::array hits;
  const value listed = Field(view, "Hits");
  for (const auto& hit : Items(listed)) hits.push_back(HitJSON(hit, portal));
  return boost::json::object{
      {"q", Text(Field(view, "Word"))},
      {"sort", Text(Field(view, "Sort"))},
      {"filters", FiltersJSON(Field(view, "Chips"))},
      {"paging", boost::json::object{{"page", Number(Field(view, "Page"))},
                                     {"per_page", Number(Field(view, "PerPage"))},
                                     {"pages", Number(Field(view, "Pages"))},
                                     {"total", Number(Field(view, "Total"))},
                                     {"first", Number(Field(view, "From"))},
                                     {"last", Number(Field(view, "To"))},
                                     {"unfiltered_total", Number(Field(view, "AnswerTotal"))}}},
      {"facets", FacetsJSON(Field(view, "Facets"))},
      {"hits", std::move(hits)}};
}

}  // namespace search
