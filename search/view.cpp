#include "search/view.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/resource_kinds.hpp"
#include "platform/i18n/catalogs.hpp"
#include "search/answer.hpp"

namespace search {

namespace {

using platform::i18n::N_;
using platform::tmpl::list;
using platform::tmpl::value;

constexpr std::size_t kValuesShown = 10;  // per facet before "show all"
constexpr std::array<int, 4> kPerPageChoices{10, 20, 50, 100};
constexpr int kDefaultPerPage = 20;
constexpr int kPageLinksAround = 2;  // numbered links either side of the current page

// Labels are English source texts, which the page translates into its language.
struct FacetInfo {
  std::string_view parameter;
  std::string_view label;
};
constexpr std::array<FacetInfo, kFacets> kFacetInfo{{{"kind", N_("Type")},
                                                     {"owner", N_("Owner")},
                                                     {"license", N_("Licence")},
                                                     {"dtype", N_("Data type")},
                                                     {"protocol", N_("Protocol")},
                                                     {"datacenter", N_("Datacenter")},
                                                     {"gpu", N_("GPUs")}}};

struct Sort {
  std::string_view parameter;  // empty: the default, relevance
  std::string_view label;
  Order order;
};
constexpr std::array<Sort, 4> kSorts{{{"", N_("Relevance"), Order::Relevance},
                                      {"name", N_("Name A–Z"), Order::Name},
                                      {"name_desc", N_("Name Z–A"), Order::NameDescending},
                                      {"price", N_("Price low–high"), Order::Price}}};

// The page's state as its query parameters hold it, after dropping what is not understood.
struct State {
  std::string word;
  std::array<std::vector<std::string>, kFacets> filters;  // in the order given, no repeats
  std::size_t sort = 0;                                   // index into kSorts
  int per_page = kDefaultPerPage;
  long long page = 1;
};

// A number too large to hold is the largest one: a page past any end is still the last page.
std::optional<long long> PositiveNumber(std::string_view text) {
  long long n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range && !text.starts_with('-'))
    return std::numeric_limits<long long>::max();
  if (error != std::errc() || n < 1) return std::nullopt;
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

// The search paths of the page's links, each the page's state with one change. Defaults are
// left out, so that equal pages have equal links. The word and the chosen values are escaped
// once for all the links.
class Links {
 public:
  explicit Links(const State& state) : state_(state) {
    using platform::http::query_escape;
    start_ = "/search?q=" + query_escape(state.word);
    std::size_t length = start_.size();
    for (std::size_t f = 0; f < kFacets; ++f)
      for (const auto& v : state.filters[f]) {
        auto& part = filters_[f].emplace_back("&");
        part.append(kFacetInfo[f].parameter).append("=").append(query_escape(v));
        length += part.size();
      }
    length_ = length + 32;  // room for the sort, the page size and the page
  }

  std::string Self() const { return Href({}); }
  // The search for the word alone: what search engines are pointed to.
  const std::string& Plain() const { return start_; }
  std::string Page(long long page) const { return Href({.page = page}); }
  std::string Sorted(std::size_t sort) const { return Href({.page = 1, .sort = sort}); }
  std::string Sized(int per_page) const { return Href({.page = 1, .per_page = per_page}); }
  // With v chosen in facet when it is not, and without it when it is.
  std::string Toggled(std::size_t facet, std::string_view v) const {
    return Href({.page = 1, .facet = facet, .toggled = v});
  }
  std::string Cleared() const { return Href({.page = 1, .filters = false}); }

 private:
  // What a link changes; what is left unset stays as the page has it.
  struct Change {
    std::optional<long long> page = {};
    std::optional<std::size_t> sort = {};
    std::optional<int> per_page = {};
    std::size_t facet = kFacets;  // none
    std::string_view toggled = {};
    bool filters = true;
  };

  std::string Href(const Change& change) const {
    std::string out;
    out.reserve(length_ + (change.facet < kFacets ? 16 + 3 * change.toggled.size() : 0));
    out = start_;
    for (std::size_t f = 0; change.filters && f < kFacets; ++f) {
      const bool toggles = f == change.facet;
      bool dropped = false;
      for (std::size_t i = 0; i < filters_[f].size(); ++i) {
        if (toggles && state_.filters[f][i] == change.toggled)
          dropped = true;
        else
          out += filters_[f][i];
      }
      if (toggles && !dropped)
        out.append("&")
            .append(kFacetInfo[f].parameter)
            .append("=")
            .append(platform::http::query_escape(change.toggled));
    }
    const std::size_t sort = change.sort.value_or(state_.sort);
    const int per_page = change.per_page.value_or(state_.per_page);
    const long long page = change.page.value_or(state_.page);
    if (sort != 0) out.append("&sort=").append(kSorts[sort].parameter);
    if (per_page != kDefaultPerPage) out.append("&per_page=").append(std::to_string(per_page));
    if (page != 1) out.append("&page=").append(std::to_string(page));
    return out;
  }

  const State& state_;
  std::string start_;                                      // the path and the word
  std::array<std::vector<std::string>, kFacets> filters_;  // "&facet=value" of each chosen value
  std::size_t length_ = 0;                                 // about that of a link
};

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

// The values of these facets are codes, shown by the portal's names for them (source texts,
// which the page translates); the others are the catalog's own texts, shown as they are.
bool Coded(Facet facet) { return facet == Kind || facet == Gpu; }

std::string ValueLabel(const SearchAnswer& answer, Facet facet, std::string_view v) {
  if (facet == Kind) return models::FindResourceKind(v)->plural;
  if (facet == Gpu) return v == "yes" ? N_("Has GPUs") : N_("No GPUs");
  if (facet == Datacenter) {
    // "Nordlicht Compute Hall (NCH)" when the answer holds the one datacenter of the acronym.
    const std::string_view name = answer.datacenter_name(v);
    if (!name.empty()) return std::string(name) + " (" + std::string(v) + ")";
  }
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
// Without a chosen value every hit counts for all its values, as the answer has counted once.
std::array<std::vector<Count>, kFacets> CountValues(const SearchAnswer& answer,
                                                    const std::vector<unsigned>& failed,
                                                    bool filtered) {
  const auto& hits = answer.hits();
  std::vector<std::size_t> counted;
  if (filtered) {
    counted.resize(answer.distinct().size());
    for (std::size_t h = 0; h < hits.size(); ++h) {
      for (const auto& v : hits[h].values) {
        // A hit counts for a facet when that facet alone, or none, keeps it out.
        if ((failed[h] & ~(1u << v.facet)) == 0) ++counted[v.id];
      }
    }
  }
  const std::span<const std::size_t> n = filtered ? counted : answer.hits_per_value();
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

using platform::tmpl::shared_text;

// The page's smallest records, which it has many of: a facet's value, an active filter, and a
// link among choices (a sort, a page size, a page number). They live in one block for the
// page, which the lists that show them share.
struct FacetValueView {
  std::string value, label, href;
  std::size_t count = 0;
  bool chosen = false;
  bool coded = false;  // the label is a source text, not the catalog's
};
std::string_view record_type_name(const FacetValueView*) { return "search.SearchFacetValue"; }
bool record_field(const std::shared_ptr<const FacetValueView>& self, std::string_view name,
                  value& out) {
  if (name == "Value")
    out = shared_text(self, self->value);
  else if (name == "Label")
    out = shared_text(self, self->label);
  else if (name == "Count")
    out = self->count;
  else if (name == "Chosen")
    out = self->chosen;
  else if (name == "Coded")
    out = self->coded;
  else if (name == "Href")
    out = shared_text(self, self->href);
  else
    return false;
  return true;
}

struct ChipView {
  std::string_view key, facet;  // constants
  std::string value, label, href;
  bool coded = false;  // as a facet value's
};
std::string_view record_type_name(const ChipView*) { return "search.SearchChip"; }
bool record_field(const std::shared_ptr<const ChipView>& self, std::string_view name, value& out) {
  if (name == "Key")
    out = self->key;
  else if (name == "Facet")
    out = self->facet;
  else if (name == "Value")
    out = shared_text(self, self->value);
  else if (name == "Label")
    out = shared_text(self, self->label);
  else if (name == "Coded")
    out = self->coded;
  else if (name == "Href")
    out = shared_text(self, self->href);
  else
    return false;
  return true;
}

// A sort is shown by its label, a page size or a page by its number.
struct ChoiceView {
  std::string_view label;  // a constant
  std::int64_t number = 0;
  std::string href;
  bool current = false;
};
std::string_view record_type_name(const ChoiceView*) { return "search.SearchChoice"; }
bool record_field(const std::shared_ptr<const ChoiceView>& self, std::string_view name,
                  value& out) {
  if (name == "Label")
    out = self->label;
  else if (name == "Number")
    out = self->number;
  else if (name == "Href")
    out = shared_text(self, self->href);
  else if (name == "Current")
    out = self->current;
  else
    return false;
  return true;
}

// What the page's records are made of. It also keeps the answer and the search's marks alive,
// which the hits' records point into: pages running at once on several threads each have their
// own, as counting shares of the one answer they all read would make every core wait for the
// same cache line.
struct PageParts {
  std::shared_ptr<const SearchAnswer> answer;
  const HitMarks* marks = nullptr;  // the answer's, or own_marks
  std::unique_ptr<const HitMarks> own_marks;
  std::vector<FacetValueView> facet_values;
  std::vector<ChipView> chips;
  std::vector<ChoiceView> choices;
};

// Where a list of the page's records lies in the one list of them all.
struct Span {
  std::size_t begin = 0, end = 0;
};

// The part of all that span covers as a list; null when empty, which templates and readers
// take as they take an empty list.
value Part(const list& all, Span span, std::size_t offset) {
  if (span.begin == span.end) return {};
  return list(all.begin() + static_cast<std::ptrdiff_t>(offset + span.begin),
              all.begin() + static_cast<std::ptrdiff_t>(offset + span.end));
}

// A list that lives as long as owner, as a value that shares owner; null when empty. The
// marks of a search are read by its pages on every thread: taking shares of them instead
// would make every core wait for the same cache line.
value Kept(const std::shared_ptr<const void>& owner, const list& l) {
  if (l.empty()) return {};
  return value(std::shared_ptr<const list>(owner, &l));
}

// A hit's facts, which live as long as owner; null when there are none.
value Facts(const std::shared_ptr<const void>& owner, const std::string& facts) {
  if (facts.empty()) return {};
  return shared_text(owner, facts);
}

// A facet with the values it shows at once and those behind "show all".
struct FacetView {
  value key, label, values, more, more_open;
};
std::string_view record_type_name(const FacetView*) { return "search.SearchFacet"; }
constexpr std::array<std::pair<std::string_view, value FacetView::*>, 5> kFacetFields{{
    {"Key", &FacetView::key},
    {"Label", &FacetView::label},
    {"Values", &FacetView::values},
    {"More", &FacetView::more},
    {"MoreOpen", &FacetView::more_open},
}};

// The links between pages: First, Previous, Next and Last (empty on the first or the last
// page), and the numbers around the current page.
struct PagerView {
  value first, previous, next, last, numbers;
};
std::string_view record_type_name(const PagerView*) { return "search.SearchPager"; }
constexpr std::array<std::pair<std::string_view, value PagerView::*>, 5> kPagerFields{{
    {"First", &PagerView::first},
    {"Previous", &PagerView::previous},
    {"Next", &PagerView::next},
    {"Last", &PagerView::last},
    {"Numbers", &PagerView::numbers},
}};

struct ChoicesView {
  value sorts, per_page;
};
std::string_view record_type_name(const ChoicesView*) { return "search.SearchChoices"; }
constexpr std::array<std::pair<std::string_view, value ChoicesView::*>, 2> kChoicesFields{{
    {"Sorts", &ChoicesView::sorts},
    {"PerPage", &ChoicesView::per_page},
}};

// The whole page.
struct PageView {
  value word, self, plain, answer_total, total, total_text, from, to, page, per_page, pages, sort,
      hits, facets, chips, clear_href, pager, choices;
};
std::string_view record_type_name(const PageView*) { return "search.SearchPage"; }
constexpr std::array<std::pair<std::string_view, value PageView::*>, 18> kPageFields{{
    {"Word", &PageView::word},
    {"Self", &PageView::self},
    {"Plain", &PageView::plain},
    {"AnswerTotal", &PageView::answer_total},
    {"Total", &PageView::total},
    {"TotalText", &PageView::total_text},
    {"From", &PageView::from},
    {"To", &PageView::to},
    {"Page", &PageView::page},
    {"PerPage", &PageView::per_page},
    {"Pages", &PageView::pages},
    {"Sort", &PageView::sort},
    {"Hits", &PageView::hits},
    {"Facets", &PageView::facets},
    {"Chips", &PageView::chips},
    {"ClearHref", &PageView::clear_href},
    {"Pager", &PageView::pager},
    {"Choices", &PageView::choices},
}};

platform::tmpl::member_table<FacetView> record_members(const FacetView*) { return kFacetFields; }
platform::tmpl::member_table<PagerView> record_members(const PagerView*) { return kPagerFields; }
platform::tmpl::member_table<ChoicesView> record_members(const ChoicesView*) {
  return kChoicesFields;
}
platform::tmpl::member_table<PageView> record_members(const PageView*) { return kPageFields; }

// A facet's values before they are records: where its shown and further values lie.
struct FacetParts {
  std::size_t facet;
  Span shown, more;
  bool more_open = false;
};

// Adds the values of every facet that has any to show.
std::vector<FacetParts> AddFacetValues(const State& state, const Links& links,
                                       const SearchAnswer& answer,
                                       const std::array<std::vector<Count>, kFacets>& counts,
                                       std::vector<FacetValueView>& out) {
  std::vector<FacetParts> facets;
  for (std::size_t f = 0; f < kFacets; ++f) {
    const auto facet = static_cast<Facet>(f);
    FacetParts parts{f, {out.size(), out.size()}, {}};
    for (const auto& c : counts[f]) {
      const bool chosen = Chosen(state.filters[f], c.v);
      if (c.n == 0 && !chosen) continue;
      if (out.size() - parts.shown.begin >= kValuesShown)
        parts.more_open = parts.more_open || chosen;
      out.push_back({std::string(c.v), ValueLabel(answer, facet, c.v), links.Toggled(f, c.v), c.n,
                     chosen, Coded(facet)});
    }
    if (out.size() == parts.shown.begin) continue;
    parts.shown.end = std::min(out.size(), parts.shown.begin + kValuesShown);
    parts.more = {parts.shown.end, out.size()};
    facets.push_back(parts);
  }
  return facets;
}

void AddChips(const State& state, const Links& links, const SearchAnswer& answer,
              std::vector<ChipView>& out) {
  for (std::size_t f = 0; f < kFacets; ++f)
    for (const auto& v : state.filters[f])
      out.push_back({kFacetInfo[f].parameter, kFacetInfo[f].label, v,
                     ValueLabel(answer, static_cast<Facet>(f), v), links.Toggled(f, v),
                     Coded(static_cast<Facet>(f))});
}

// A hit as the page shows it. A record rather than a map: a page holds up to 100 of them, all
// in one block this way. Its texts share the catalog's record, which it hands out itself
// (.Record) only when read.
struct HitView {
  HitView(const Hit& hit, const std::shared_ptr<const void>& owner, value name_marks,
          value short_marks, value facts, value excerpt, value excerpt_label)
      : hit(&hit),
        word(platform::tmpl::static_text(hit.kind->word)),
        id(platform::tmpl::shared_text(owner, *hit.id)),
        name(platform::tmpl::shared_text(owner, *hit.name)),
        short_description(platform::tmpl::shared_text(owner, *hit.short_description)),
        logo(platform::tmpl::shared_text(owner, *hit.logo)),
        path(platform::tmpl::shared_text(owner, hit.path)),
        name_marks(std::move(name_marks)),
        short_marks(std::move(short_marks)),
        facts(std::move(facts)),
        excerpt(std::move(excerpt)),
        excerpt_label(std::move(excerpt_label)) {}

  const Hit* hit;
  value word, id, name, short_description, logo;
  value path;
  value name_marks, short_marks;  // null when no word occurs in the text
  value facts;                    // text; null when the record gives none
  value excerpt, excerpt_label;   // null unless another text holds the word
};

std::string_view record_type_name(const HitView*) { return "search.SearchHit"; }

// The fields a template reads.
constexpr std::array<std::pair<std::string_view, value HitView::*>, 11> kHitFields{{
    {"Logo", &HitView::logo},
    {"Path", &HitView::path},
    {"Word", &HitView::word},
    {"ID", &HitView::id},
    {"Name", &HitView::name},
    {"Short", &HitView::short_description},
    {"NameMarks", &HitView::name_marks},
    {"ShortMarks", &HitView::short_marks},
    {"Facts", &HitView::facts},
    {"Excerpt", &HitView::excerpt},
    {"ExcerptLabel", &HitView::excerpt_label},
}};

platform::tmpl::member_table<HitView> record_members(const HitView*) { return kHitFields; }
bool record_field(const std::shared_ptr<const HitView>& self, std::string_view name, value& out) {
  if (name != "Record") return false;
  out = self->hit->Record(self);
  return true;
}

}  // namespace

value SearchView(const value& found, const platform::http::param_list& query,
                 PreparedAnswers& answers) {
  const auto answer = answers.For(found);
  const auto& hits = answer->hits();
  State state = ReadState(query);

  const ChosenIds chosen = KnownChoices(state, *answer);
  const bool filtered =
      std::any_of(chosen.begin(), chosen.end(), [](const auto& ids) { return !ids.empty(); });
  std::vector<unsigned> failed(hits.size());
  if (filtered)
    for (std::size_t h = 0; h < hits.size(); ++h) failed[h] = Failed(hits[h], chosen);
  const auto counts = CountValues(*answer, failed, filtered);
  // A price sort only where the hits listed carry prices to sort by.
  bool priced = answer->priced();
  if (filtered) {
    priced = false;
    for (std::size_t h = 0; h < hits.size() && !priced; ++h)
      priced = failed[h] == 0 && hits[h].price.has_value();
  }
  if (!priced && kSorts[state.sort].order == Order::Price) state.sort = 0;

  std::vector<const Hit*> matching;
  matching.reserve(hits.size());
  for (const std::uint32_t h : answer->in_order(kSorts[state.sort].order))
    if (failed[h] == 0) matching.push_back(&hits[h]);
  const auto total = static_cast<long long>(matching.size());
  const long long pages = std::max(1LL, (total + state.per_page - 1) / state.per_page);
  state.page = std::min(state.page, pages);
  const long long first = (state.page - 1) * state.per_page;
  const long long last = std::min(total, first + state.per_page);
  const Links links(state);

  // Every small record of the page first, then the records that list them.
  auto parts = std::make_shared<PageParts>();
  parts->answer = answer;
  parts->marks = answer->marks(state.word);
  if (!parts->marks) {
    parts->own_marks = std::make_unique<const HitMarks>(state.word, hits);
    parts->marks = parts->own_marks.get();
  }
  parts->facet_values.reserve(answer->distinct().size());
  parts->choices.reserve(kSorts.size() + kPerPageChoices.size() + 2 * kPageLinksAround + 1);
  const auto facet_parts = AddFacetValues(state, links, *answer, counts, parts->facet_values);
  AddChips(state, links, *answer, parts->chips);
  auto& choices = parts->choices;
  for (std::size_t i = 0; i < kSorts.size(); ++i)
    if (priced || kSorts[i].order != Order::Price)
      choices.push_back({kSorts[i].label, 0, links.Sorted(i), i == state.sort});
  const Span sorts{0, choices.size()};
  for (int n : kPerPageChoices) choices.push_back({"", n, links.Sized(n), n == state.per_page});
  const Span sizes{sorts.end, choices.size()};
  const long long from = std::max(1LL, state.page - kPageLinksAround);
  const long long to = std::min(pages, state.page + kPageLinksAround);
  for (long long p = from; p <= to; ++p) choices.push_back({"", p, links.Page(p), p == state.page});
  const Span numbers{sizes.end, choices.size()};

  const value all_parts =
      platform::tmpl::make_record_list(parts, parts->facet_values, parts->chips, parts->choices);
  const list& all = *all_parts.if_list();
  const std::size_t at_chips = parts->facet_values.size();
  const std::size_t at_choices = at_chips + parts->chips.size();

  // The hits as records in one block, like the page's smaller records.
  auto hit_views = std::make_shared<std::vector<HitView>>();
  hit_views->reserve(static_cast<std::size_t>(last - first));
  const std::shared_ptr<const void> owner = parts;
  for (long long i = first; i < last; ++i) {
    const auto h = static_cast<std::size_t>(matching[i] - hits.data());
    const auto& marked = parts->marks->of(h);
    hit_views->emplace_back(*matching[i], owner, Kept(owner, marked.name),
                            Kept(owner, marked.short_description), Facts(owner, answer->facts(h)),
                            Kept(owner, marked.excerpt), marked.excerpt_label);
  }

  auto facets = std::make_shared<std::vector<FacetView>>();
  facets->reserve(facet_parts.size());
  for (const auto& f : facet_parts)
    facets->push_back({kFacetInfo[f.facet].parameter, kFacetInfo[f.facet].label,
                       Part(all, f.shown, 0), Part(all, f.more, 0), f.more_open});

  const bool first_page = state.page == 1, last_page = state.page == pages;
  PagerView pager{first_page ? value("") : value(links.Page(1)),
                  first_page ? value("") : value(links.Page(state.page - 1)),
                  last_page ? value("") : value(links.Page(state.page + 1)),
                  last_page ? value("") : value(links.Page(pages)), Part(all, numbers, at_choices)};

  return platform::tmpl::make_record(PageView{
      state.word,
      links.Self(),
      links.Plain(),
      hits.size(),
      total,
      Grouped(static_cast<std::size_t>(total)),
      total == 0 ? 0 : first + 1,
      last,
      state.page,
      state.per_page,
      pages,
      state.sort == 0 ? "relevance" : kSorts[state.sort].parameter,
      platform::tmpl::make_record_list(hit_views, *hit_views),
      platform::tmpl::make_record_list(facets, *facets),
      Part(all, {0, parts->chips.size()}, at_chips),
      filtered ? value(links.Cleared()) : value(""),
      platform::tmpl::make_record(std::move(pager)),
      platform::tmpl::make_record(
          ChoicesView{Part(all, sorts, at_choices), Part(all, sizes, at_choices)}),
  });
}

}  // namespace search
