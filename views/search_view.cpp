#include "views/search_view.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/resource_kinds.hpp"
#include "views/marked_text.hpp"
#include "views/search_answer.hpp"

namespace views {

namespace {

using platform::tmpl::list;
using platform::tmpl::map;
using platform::tmpl::value;

constexpr std::size_t kValuesShown = 10;  // per facet before "show all"
constexpr std::array<int, 4> kPerPageChoices{10, 20, 50, 100};
constexpr int kDefaultPerPage = 20;
constexpr int kPageLinksAround = 2;  // numbered links either side of the current page

struct FacetInfo {
  std::string_view parameter;
  std::string_view label;
};
constexpr std::array<FacetInfo, kFacets> kFacetInfo{{{"kind", "Type"},
                                                     {"owner", "Owner"},
                                                     {"license", "Licence"},
                                                     {"dtype", "Data type"},
                                                     {"protocol", "Protocol"},
                                                     {"datacenter", "Datacenter"},
                                                     {"gpu", "GPUs"}}};

struct Sort {
  std::string_view parameter;  // empty: the default, relevance
  std::string_view label;
  Order order;
};
constexpr std::array<Sort, 4> kSorts{{{"", "Relevance", Order::Relevance},
                                      {"name", "Name A–Z", Order::Name},
                                      {"name_desc", "Name Z–A", Order::NameDescending},
                                      {"price", "Price low–high", Order::Price}}};

// The page's state as its query parameters hold it, after dropping what is not understood.
struct State {
  std::string word;
  std::array<std::vector<std::string>, kFacets> filters;  // in the order given, no repeats
  std::size_t sort = 0;                                   // index into kSorts
  int per_page = kDefaultPerPage;
  long long page = 1;
};

std::optional<long long> PositiveNumber(std::string_view text) {
  long long n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
  return n;
}

State ReadState(const platform::http::param_list& query) {
  State state;
  bool have_word = false;
  for (const auto& [key, v] : query) {
    if (key == "q") {
      if (!have_word) state.word = v;
      have_word = true;
    } else if (key == "sort") {
      for (std::size_t i = 1; i < kSorts.size(); ++i)
        if (v == kSorts[i].parameter) state.sort = i;
    } else if (key == "per_page") {
      auto n = PositiveNumber(v);
      if (n &&
          std::find(kPerPageChoices.begin(), kPerPageChoices.end(), *n) != kPerPageChoices.end())
        state.per_page = static_cast<int>(*n);
    } else if (key == "page") {
      if (auto n = PositiveNumber(v)) state.page = *n;
    } else {
      for (std::size_t f = 0; f < kFacets; ++f) {
        auto& chosen = state.filters[f];
        if (key == kFacetInfo[f].parameter && !v.empty() &&
            std::find(chosen.begin(), chosen.end(), v) == chosen.end())
          chosen.push_back(v);
      }
    }
  }
  return state;
}

// The search path for a state: defaults are left out, so that equal pages have equal links.
std::string Href(const State& state) {
  using platform::http::query_escape;
  std::string out = "/search?q=" + query_escape(state.word);
  for (std::size_t f = 0; f < kFacets; ++f)
    for (const auto& v : state.filters[f])
      out.append("&").append(kFacetInfo[f].parameter).append("=").append(query_escape(v));
  if (state.sort != 0) out.append("&sort=").append(kSorts[state.sort].parameter);
  if (state.per_page != kDefaultPerPage)
    out.append("&per_page=").append(std::to_string(state.per_page));
  if (state.page != 1) out.append("&page=").append(std::to_string(state.page));
  return out;
}

bool Chosen(const std::vector<std::string>& filter, std::string_view v) {
  return std::find(filter.begin(), filter.end(), v) != filter.end();
}

// The chosen values of each facet as ids of the answer's values.
using ChosenIds = std::array<std::vector<std::uint32_t>, kFacets>;

// Drops chosen values that no record of the answer has (a stale or made-up link); the ids of
// the others.
ChosenIds KnownChoices(State& state, const SearchAnswer& answer) {
  ChosenIds ids;
  const auto& distinct = answer.distinct();
  for (std::size_t f = 0; f < kFacets; ++f) {
    std::erase_if(state.filters[f], [&](const std::string& chosen) {
      for (std::uint32_t id = 0; id < distinct.size(); ++id)
        if (distinct[id].facet == f && distinct[id].text == chosen) {
          ids[f].push_back(id);
          return false;
        }
      return true;
    });
  }
  return ids;
}

// The facets a hit fails, as a bit set.
unsigned Failed(const Hit& hit, const ChosenIds& chosen) {
  unsigned failed = 0;
  for (std::size_t f = 0; f < kFacets; ++f) {
    const auto& ids = chosen[f];
    if (ids.empty()) continue;
    bool passes = false;
    for (const auto& v : hit.values)
      if (v.facet == f && std::find(ids.begin(), ids.end(), v.id) != ids.end()) passes = true;
    if (!passes) failed |= 1u << f;
  }
  return failed;
}

std::string ValueLabel(Facet facet, std::string_view v) {
  if (facet == Kind) return models::FindResourceKind(v)->plural;
  if (facet == Gpu) return v == "yes" ? "Has GPUs" : "No GPUs";
  return std::string(v);
}

// 2000 as "2,000".
std::string Grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

struct Count {
  std::string_view v;
  std::size_t n = 0;
};

// Counts per facet value, each facet counted over the hits that pass every other facet. Every
// value of the answer is listed, a value no hit counts for with 0, so that it can stay chosen.
std::array<std::vector<Count>, kFacets> CountValues(const SearchAnswer& answer,
                                                    const std::vector<unsigned>& failed) {
  const auto& hits = answer.hits();
  std::vector<std::size_t> n(answer.distinct().size());
  for (std::size_t h = 0; h < hits.size(); ++h) {
    for (const auto& v : hits[h].values) {
      // A hit counts for a facet when that facet alone, or none, keeps it out.
      if ((failed[h] & ~(1u << v.facet)) == 0) ++n[v.id];
    }
  }
  std::array<std::vector<Count>, kFacets> out;
  for (std::uint32_t id = 0; id < n.size(); ++id) {
    const auto& v = answer.distinct()[id];
    out[v.facet].push_back({v.text, n[id]});
  }
  for (auto& values : out)
    std::sort(values.begin(), values.end(),
              [](const Count& a, const Count& b) { return a.n != b.n ? a.n > b.n : a.v < b.v; });
  return out;
}

value FacetsValue(const State& state, const std::array<std::vector<Count>, kFacets>& counts) {
  list facets;
  for (std::size_t f = 0; f < kFacets; ++f) {
    const auto facet = static_cast<Facet>(f);
    const auto& filter = state.filters[f];
    list shown, more;
    bool chosen_in_more = false;
    for (const auto& c : counts[f]) {
      const bool chosen = Chosen(filter, c.v);
      if (c.n == 0 && !chosen) continue;
      State toggled = state;
      toggled.page = 1;
      auto& values = toggled.filters[f];
      if (chosen)
        std::erase(values, c.v);
      else
        values.emplace_back(c.v);
      value entry = map{{"Value", c.v},
                        {"Label", ValueLabel(facet, c.v)},
                        {"Count", c.n},
                        {"Chosen", chosen},
                        {"Href", Href(toggled)}};
      if (shown.size() < kValuesShown) {
        shown.push_back(std::move(entry));
      } else {
        chosen_in_more = chosen_in_more || chosen;
        more.push_back(std::move(entry));
      }
    }
    if (shown.empty()) continue;
    facets.push_back(map{{"Key", kFacetInfo[f].parameter},
                         {"Label", kFacetInfo[f].label},
                         {"Values", std::move(shown)},
                         {"More", std::move(more)},
                         {"MoreOpen", chosen_in_more}});
  }
  return facets;
}

value ChipsValue(const State& state) {
  list chips;
  for (std::size_t f = 0; f < kFacets; ++f) {
    for (const auto& v : state.filters[f]) {
      State without = state;
      without.page = 1;
      std::erase(without.filters[f], v);
      chips.push_back(map{{"Key", kFacetInfo[f].parameter},
                          {"Value", v},
                          {"Facet", kFacetInfo[f].label},
                          {"Label", ValueLabel(static_cast<Facet>(f), v)},
                          {"Href", Href(without)}});
    }
  }
  return chips;
}

// A hit as the page shows it. A record rather than a map: a page holds up to 100 of them, and
// each costs one allocation this way. Its texts share the catalog's record.
struct HitView {
  value record, word, id, name, short_description;
  std::string path;
  value name_marks, short_marks;  // null when no word occurs in the text
};

std::string_view record_type_name(const HitView*) { return "views.SearchHit"; }

// The fields a template reads, but Path, which is text of the view's own.
constexpr std::array<std::pair<std::string_view, value HitView::*>, 7> kHitFields{{
    {"Record", &HitView::record},
    {"Word", &HitView::word},
    {"ID", &HitView::id},
    {"Name", &HitView::name},
    {"Short", &HitView::short_description},
    {"NameMarks", &HitView::name_marks},
    {"ShortMarks", &HitView::short_marks},
}};

const value* record_field_ref(const HitView& self, std::string_view name) {
  for (const auto& [field, member] : kHitFields)
    if (name == field) return &(self.*member);
  return nullptr;
}

bool record_field(const std::shared_ptr<const HitView>& self, std::string_view name, value& out) {
  if (name == "Path") {
    out = platform::tmpl::shared_text(self, self->path);
    return true;
  }
  const value* kept = record_field_ref(*self, name);
  if (kept) out = *kept;
  return kept != nullptr;
}

value HitValue(const Hit& hit, const std::vector<std::string>& words,
               const std::shared_ptr<const void>& owner) {
  auto view = std::make_shared<HitView>();
  view->record = hit.Record(owner);
  view->word = platform::tmpl::static_text(hit.kind->word);
  for (auto [which, out] :
       {std::pair{models::ResourceText::ID, &view->id},
        std::pair{models::ResourceText::Name, &view->name},
        std::pair{models::ResourceText::ShortDescription, &view->short_description}})
    hit.kind->readText(view->record, which, *out);
  view->path = "/details/" + hit.kind->word + "/" + platform::http::path_segment_escape(hit.id);
  view->name_marks = MarkedText(hit.name, words);
  view->short_marks = MarkedText(hit.short_description, words);
  return platform::tmpl::make_record(std::shared_ptr<const HitView>(std::move(view)));
}

value PagerValue(const State& state, long long pages) {
  auto link = [&](long long page) {
    State at = state;
    at.page = page;
    return Href(at);
  };
  list numbers;
  const long long from = std::max(1LL, state.page - kPageLinksAround);
  const long long to = std::min(pages, state.page + kPageLinksAround);
  for (long long p = from; p <= to; ++p)
    numbers.push_back(map{{"Number", p}, {"Href", link(p)}, {"Current", p == state.page}});
  const bool first = state.page == 1, last = state.page == pages;
  return map{{"First", first ? value("") : value(link(1))},
             {"Previous", first ? value("") : value(link(state.page - 1))},
             {"Next", last ? value("") : value(link(state.page + 1))},
             {"Last", last ? value("") : value(link(pages))},
             {"Numbers", std::move(numbers)}};
}

value ChoicesValue(const State& state) {
  list sorts;
  for (std::size_t i = 0; i < kSorts.size(); ++i) {
    State sorted = state;
    sorted.sort = i;
    sorted.page = 1;
    sorts.push_back(
        map{{"Label", kSorts[i].label}, {"Href", Href(sorted)}, {"Current", i == state.sort}});
  }
  list sizes;
  for (int n : kPerPageChoices) {
    State sized = state;
    sized.per_page = n;
    sized.page = 1;
    sizes.push_back(map{{"Number", n}, {"Href", Href(sized)}, {"Current", n == state.per_page}});
  }
  return map{{"Sorts", std::move(sorts)}, {"PerPage", std::move(sizes)}};
}

}  // namespace

value SearchView(const value& found, const platform::http::param_list& query) {
  const auto answer = PreparedAnswer(found);
  const auto& hits = answer->hits();
  State state = ReadState(query);

  const ChosenIds chosen = KnownChoices(state, *answer);
  std::vector<unsigned> failed(hits.size());
  for (std::size_t h = 0; h < hits.size(); ++h) failed[h] = Failed(hits[h], chosen);
  const auto counts = CountValues(*answer, failed);

  std::vector<const Hit*> matching;
  for (const std::uint32_t h : answer->in_order(kSorts[state.sort].order))
    if (failed[h] == 0) matching.push_back(&hits[h]);
  const auto total = static_cast<long long>(matching.size());
  const long long pages = std::max(1LL, (total + state.per_page - 1) / state.per_page);
  state.page = std::min(state.page, pages);
  const long long first = (state.page - 1) * state.per_page;
  const long long last = std::min(total, first + state.per_page);

  const std::vector<std::string> words = SearchWords(state.word);
  list page_hits;
  // The page's own share of the answer, which its hits take their shares of.
  const std::shared_ptr<const void> owner =
      std::make_shared<const std::shared_ptr<const SearchAnswer>>(answer);
  for (long long i = first; i < last; ++i)
    page_hits.push_back(HitValue(*matching[i], words, owner));

  State cleared = state;
  cleared.filters = {};
  cleared.page = 1;
  const bool filtered = cleared.filters != state.filters;
  return map{{"Word", state.word},
             {"Self", Href(state)},
             {"AnswerTotal", hits.size()},
             {"Total", total},
             {"TotalText", Grouped(static_cast<std::size_t>(total))},
             {"From", total == 0 ? 0 : first + 1},
             {"To", last},
             {"Page", state.page},
             {"PerPage", state.per_page},
             {"Pages", pages},
             {"Sort", state.sort == 0 ? "relevance" : kSorts[state.sort].parameter},
             {"Hits", std::move(page_hits)},
             {"Facets", FacetsValue(state, counts)},
             {"Chips", ChipsValue(state)},
             {"ClearHref", filtered ? value(Href(cleared)) : value("")},
             {"Pager", PagerValue(state, pages)},
             {"Choices", ChoicesValue(state)}};
}

}  // namespace views
