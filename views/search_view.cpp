#include "views/search_view.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "models/resource_kinds.hpp"
#include "platform/text/ascii.hpp"
#include "views/marked_text.hpp"
#include "views/value_counts.hpp"

namespace views {

namespace {

using platform::tmpl::list;
using platform::tmpl::map;
using platform::tmpl::value;

constexpr std::size_t kValuesShown = 10;  // per facet before "show all"
constexpr std::array<int, 4> kPerPageChoices{10, 20, 50, 100};
constexpr int kDefaultPerPage = 20;
constexpr int kPageLinksAround = 2;  // numbered links either side of the current page

enum Facet : std::size_t { Kind, Owner, Licence, DataType, Protocol, Datacenter, Gpu, kFacets };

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
};
constexpr std::array<Sort, 4> kSorts{{{"", "Relevance"},
                                      {"name", "Name A–Z"},
                                      {"name_desc", "Name Z–A"},
                                      {"price", "Price low–high"}}};

using FacetValue = std::pair<Facet, std::string_view>;

// What the page needs of one record of the answer, read once.
struct Hit {
  const models::ResourceKind* kind = nullptr;
  value record;
  std::string_view id, name, short_description;
  std::optional<std::int64_t> price;
  // The record's facet values, a part of one list that holds every hit's (an allocation per
  // hit would cost more than the rest of the reading).
  std::span<const FacetValue> values;
};

// Where a hit's facet values go while it is read.
using FacetValues = std::vector<FacetValue>;

void Add(FacetValues& values, Facet facet, std::string_view v) {
  if (!v.empty()) values.emplace_back(facet, v);
}

std::string_view YesNo(bool yes) { return yes ? "yes" : "no"; }

// Data sets have no price.
void Describe(const swagger::ModelsDataModel& r, Hit&, FacetValues& values) {
  Add(values, DataType, r.Dtype);
  for (const auto& protocol : r.Protocol) Add(values, Protocol, protocol);
}
void Describe(const swagger::ModelsComputingModel& r, Hit& hit, FacetValues& values) {
  Add(values, Owner, r.Owner);
  Add(values, Licence, r.License);
  Add(values, Gpu, YesNo(r.ExecutionRequirements && r.ExecutionRequirements->Gpus > 0));
  hit.price = r.Price;
}
void Describe(const swagger::ModelsDatacenterModel& r, Hit& hit, FacetValues& values) {
  Add(values, Owner, r.Owner);
  Add(values, Gpu, YesNo(!r.Gpu.empty()));
  hit.price = r.BookingPrice;
}
void Describe(const swagger::ModelsStorageModel& r, Hit& hit, FacetValues& values) {
  Add(values, Datacenter, r.DCacronym);
  hit.price = r.BookingPrice;
}

template <class Record>
bool DescribeAs(Hit& hit, FacetValues& values) {
  const Record* r = hit.record.as<Record>();
  if (!r) return false;
  hit.id = r->ID;
  hit.name = r->Name;
  hit.short_description = r->ShortDescription;
  Describe(*r, hit, values);
  return true;
}

// Every record of the answer in the kinds' order, each list in the catalog's order; the hits'
// values live in `values`.
std::vector<Hit> ReadHits(const value& found, FacetValues& values) {
  std::vector<Hit> hits;
  const auto* result = found.if_record();
  if (!result) return hits;
  std::vector<std::pair<const models::ResourceKind*, value>> lists;
  std::size_t count = 0;
  for (const auto& kind : models::ResourceKinds()) {
    value records;
    if (!result->field(kind.searchField, records) || !records.if_list()) continue;
    count += records.if_list()->size();
    lists.emplace_back(&kind, std::move(records));
  }
  hits.reserve(count);
  values.reserve(4 * count);
  std::vector<std::size_t> ends;  // of each hit's values
  ends.reserve(count);
  for (const auto& [kind, records] : lists) {
    for (const auto& record : *records.if_list()) {
      Hit hit;
      hit.kind = kind;
      hit.record = record;
      const std::size_t before = values.size();
      values.emplace_back(Kind, kind->word);
      if (DescribeAs<swagger::ModelsDataModel>(hit, values) ||
          DescribeAs<swagger::ModelsComputingModel>(hit, values) ||
          DescribeAs<swagger::ModelsDatacenterModel>(hit, values) ||
          DescribeAs<swagger::ModelsStorageModel>(hit, values)) {
        hits.push_back(std::move(hit));
        ends.push_back(values.size());
      } else {
        values.resize(before);
      }
    }
  }
  // Only now that the list no longer grows can the hits point into it.
  for (std::size_t h = 0, begin = 0; h < hits.size(); begin = ends[h++])
    hits[h].values = std::span<const FacetValue>(values).subspan(begin, ends[h] - begin);
  return hits;
}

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

// The facets a hit fails, as a bit set.
unsigned Failed(const Hit& hit, const State& state) {
  unsigned failed = 0;
  for (std::size_t f = 0; f < kFacets; ++f) {
    const auto& filter = state.filters[f];
    if (filter.empty()) continue;
    bool passes = false;
    for (const auto& [facet, v] : hit.values)
      if (facet == f && Chosen(filter, v)) passes = true;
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

// Counts per facet value, each facet counted over the hits that pass every other facet.
std::array<std::vector<Count>, kFacets> CountValues(const std::vector<Hit>& hits,
                                                    const std::vector<unsigned>& failed) {
  ValueCounts counts;
  for (std::size_t h = 0; h < hits.size(); ++h) {
    for (const auto& [facet, v] : hits[h].values) {
      std::size_t& n = counts.Count(facet, v);  // known, so that it can stay chosen
      // A hit counts for a facet when that facet alone, or none, keeps it out.
      if ((failed[h] & ~(1u << facet)) == 0) ++n;
    }
  }
  std::array<std::vector<Count>, kFacets> out;
  for (const auto& e : counts.Slots())
    if (!e.text.empty()) out[e.group].push_back({e.text, e.n});
  for (auto& values : out)
    std::sort(values.begin(), values.end(),
              [](const Count& a, const Count& b) { return a.n != b.n ? a.n > b.n : a.v < b.v; });
  return out;
}

// Drops chosen values that no record of the answer has (a stale or made-up link).
void DropUnknownValues(State& state, const std::vector<Hit>& hits) {
  for (std::size_t f = 0; f < kFacets; ++f) {
    std::erase_if(state.filters[f], [&](const std::string& chosen) {
      return std::none_of(hits.begin(), hits.end(), [&](const Hit& hit) {
        return std::any_of(hit.values.begin(), hit.values.end(),
                           [&](const auto& fv) { return fv.first == f && fv.second == chosen; });
      });
    });
  }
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

// Every hit's name folded to ASCII lower case, in one block: a name sort compares these with
// memcmp rather than folding both names again at every comparison.
class FoldedNames {
 public:
  explicit FoldedNames(const std::vector<Hit>& hits) : first_(hits.data()) {
    std::size_t total = 0;
    for (const auto& h : hits) total += h.name.size();
    text_.resize(total);
    names_.reserve(hits.size());
    char* out = text_.data();
    for (const auto& h : hits) {
      names_.emplace_back(out, h.name.size());
      for (char c : h.name) *out++ = platform::text::to_lower(c);
    }
  }
  // The folded name of one of those hits.
  std::string_view of(const Hit* hit) const { return names_[static_cast<std::size_t>(hit - first_)]; }

 private:
  const Hit* first_;
  std::string text_;
  std::vector<std::string_view> names_;
};

// Puts the first `needed` hits of the order in place; ties keep the catalog's order (the hits
// point into `all` in that order), so only as much is sorted as the page shows.
void SortHits(std::vector<const Hit*>& hits, const std::vector<Hit>& all, std::string_view by,
              std::size_t needed) {
  const auto begin = hits.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(std::min(needed, hits.size()));
  if (by == "name" || by == "name_desc") {
    const FoldedNames names(all);
    const bool descending = by == "name_desc";
    std::partial_sort(begin, end, hits.end(), [&](const Hit* a, const Hit* b) {
      const int c = names.of(a).compare(names.of(b));
      return c != 0 ? (descending ? c > 0 : c < 0) : a < b;
    });
  } else if (by == "price") {
    // Kinds without a price come last.
    std::partial_sort(begin, end, hits.end(), [](const Hit* a, const Hit* b) {
      if (a->price.has_value() != b->price.has_value()) return a->price.has_value();
      if (a->price != b->price) return *a->price < *b->price;
      return a < b;
    });
  }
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

bool record_field(const std::shared_ptr<const HitView>& self, std::string_view name, value& out) {
  if (name == "Path") {
    out = platform::tmpl::shared_text(self, self->path);
    return true;
  }
  for (const auto& [field, member] : kHitFields) {
    if (name == field) {
      out = (*self).*member;
      return true;
    }
  }
  return false;
}

value HitValue(const Hit& hit, const std::vector<std::string>& words) {
  auto view = std::make_shared<HitView>();
  view->record = hit.record;
  view->word = platform::tmpl::static_text(hit.kind->word);
  for (auto [which, out] :
       {std::pair{models::ResourceText::ID, &view->id},
        std::pair{models::ResourceText::Name, &view->name},
        std::pair{models::ResourceText::ShortDescription, &view->short_description}})
    hit.kind->readText(hit.record, which, *out);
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
  FacetValues values;
  const std::vector<Hit> hits = ReadHits(found, values);
  State state = ReadState(query);

  DropUnknownValues(state, hits);
  std::vector<unsigned> failed(hits.size());
  for (std::size_t h = 0; h < hits.size(); ++h) failed[h] = Failed(hits[h], state);
  const auto counts = CountValues(hits, failed);

  std::vector<const Hit*> matching;
  for (std::size_t h = 0; h < hits.size(); ++h)
    if (failed[h] == 0) matching.push_back(&hits[h]);
  const auto total = static_cast<long long>(matching.size());
  const long long pages = std::max(1LL, (total + state.per_page - 1) / state.per_page);
  state.page = std::min(state.page, pages);
  const long long first = (state.page - 1) * state.per_page;
  const long long last = std::min(total, first + state.per_page);
  SortHits(matching, hits, kSorts[state.sort].parameter, static_cast<std::size_t>(last));

  const std::vector<std::string> words = SearchWords(state.word);
  list page_hits;
  for (long long i = first; i < last; ++i) page_hits.push_back(HitValue(*matching[i], words));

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
