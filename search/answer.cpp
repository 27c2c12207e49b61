/*
 * Turns one decoded catalog answer into the form the search pages work with. The constructor reads
 * the records of every kind into hits, collects their facet values, and numbers the distinct ones.
 * Hits hold pointers into the records and spans into one block of values, so the answer keeps the
 * decoded value and is not copied. Sort orders, counts, card facts and their lines are worked out
 * on first request behind once flags, which lets pages on several threads share one constant
 * answer. PreparedAnswers finds an answer again by the address of its decoded records.
 */
#include "search/answer.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "platform/text/collation.hpp"
#include "portal/record_values.hpp"
#include "search/value_counts.hpp"

namespace search {

namespace {

using platform::tmpl::value;

// Where a hit's values go while the answer is read: the facet and the text, whose id is given
// once every value is known.
// A hit counts once for a value however often its record lists it.
struct Reading {
  // The texts are views into the records, so they hold only while the answer keeps those records
  // alive.
  std::vector<std::pair<Facet, std::string_view>> values;
  std::size_t hit_begin = 0;  // where the values of the hit being read begin
  void Add(Facet facet, std::string_view v) {
    if (v.empty()) return;
    const std::pair<Facet, std::string_view> added{facet, v};
    // The search starts at hit_begin, so repeats are dropped within one hit only. Protocols "a",
    // "", "a" add one value, and the next hit with "a" adds its own, which the counts per value
    // rely on.
    if (std::find(values.begin() + static_cast<std::ptrdiff_t>(hit_begin), values.end(), added) ==
        values.end())
      values.push_back(added);
  }
};

// The catalog sends no price as 0.
std::optional<std::int64_t> PriceOf(std::int64_t cents) {
  // A negative price counts as none too.
  return cents > 0 ? std::optional<std::int64_t>(cents) : std::nullopt;
}

// Returns views of literals, which outlive any answer.
std::string_view YesNo(bool yes) { return yes ? "yes" : "no"; }

// Data sets have no price.
void Describe(const swagger::ModelsDataModel& r, Hit&, Reading& reading) {
  reading.Add(DataType, r.Dtype);
  for (const auto& protocol : r.Protocol) reading.Add(Protocol, protocol);
}
void Describe(const swagger::ModelsComputingModel& r, Hit& hit, Reading& reading) {
  reading.Add(Owner, r.Owner);
  reading.Add(Licence, r.License);
  // A record without execution requirements counts as "no", so every computing hit falls under one
  // of the two Gpu values.
  reading.Add(Gpu, YesNo(r.ExecutionRequirements && r.ExecutionRequirements->Gpus > 0));
  hit.price = PriceOf(r.Price);
}
void Describe(const swagger::ModelsDatacenterModel& r, Hit& hit, Reading& reading) {
  reading.Add(Owner, r.Owner);
  reading.Add(Gpu, YesNo(!r.Gpu.empty()));
  hit.price = PriceOf(r.BookingPrice);
}
void Describe(const swagger::ModelsStorageModel& r, Hit& hit, Reading& reading) {
  reading.Add(Datacenter, r.DCacronym);
  hit.price = PriceOf(r.BookingPrice);
}

template <class Record>
value RecordValue(const std::shared_ptr<const void>& owner, const void* record) {
  // Shares owner's reference count while pointing at the record, so owner has to be something that
  // keeps the record alive.
  return platform::tmpl::make_record(
      std::shared_ptr<const Record>(owner, static_cast<const Record*>(record)));
}

template <class Record>
std::vector<Fact> FactsOf(const void* record) {
  return Facts(*static_cast<const Record*>(record));
}

template <class Record>
void OtherTextsOf(const void* record, std::vector<LabeledText>& out) {
  AddOtherTexts(*static_cast<const Record*>(record), out);
}

// Fills the hit if the record holds this type, and returns false with hit and reading untouched if
// not, so the caller can try one type after another. The function pointers set here remember the
// type that the void pointer loses.
template <class Record>
bool DescribeAs(const value& record, Hit& hit, Reading& reading) {
  const Record* r = record.as<Record>();
  if (!r) return false;
  hit.record = r;
  hit.as_value = RecordValue<Record>;
  hit.facts = FactsOf<Record>;
  hit.other_texts = OtherTextsOf<Record>;
  hit.id = &r->ID;
  hit.name = &r->Name;
  hit.short_description = &r->ShortDescription;
  hit.logo = &r->Logo;
  Describe(*r, hit, reading);
  return true;
}

// Every hit's name as its collation key, in one block: the name sorts compare these with
// memcmp rather than collating both names again at every comparison.
class NameKeys {
 public:
  explicit NameKeys(const std::vector<Hit>& hits) {
    // The end offsets are noted first and the views made afterwards, because text_ may move while
    // it grows. Keys of 5 and 7 bytes give the ends 5 and 12, hence the views [0, 5) and [5, 12).
    std::vector<std::size_t> ends;
    ends.reserve(hits.size());
    text_.reserve(hits.size() * 24);
    for (const auto& h : hits) {
      platform::text::append_sort_key(*h.name, text_);
      ends.push_back(text_.size());
    }
    names_.reserve(hits.size());
    for (std::size_t i = 0, begin = 0; i < ends.size(); begin = ends[i++])
      names_.emplace_back(text_.data() + begin, ends[i] - begin);
  }
  std::string_view operator[](std::uint32_t hit) const { return names_[hit]; }

 private:
  std::string text_;
  std::vector<std::string_view> names_;
};

// The hits' indices sorted by compare (negative, 0 or positive, as for strings); ties keep
// the catalog's order.
template <class Compare>
std::vector<std::uint32_t> Sorted(std::size_t n, Compare compare) {
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = compare(a, b);
    // Falling back to the index leaves no two elements equal, so std::sort, which is not stable,
    // still keeps ties in the catalog's order.
    return c != 0 ? c < 0 : a < b;
  });
  return order;
}

}  // namespace

SearchAnswer::SearchAnswer(const value& found)
    : found_(found), records_(found.as<swagger::ModelsSearchResult>()) {
  const auto* result = found_.if_record();
  if (!result) return;
  std::vector<std::pair<const models::ResourceKind*, value>> lists;
  std::size_t count = 0;
  for (const auto& kind : models::ResourceKinds()) {
    value records;
    // A kind whose field is missing or is not a list adds no hits. The lists are gathered before
    // any record is read so that the total is known for the reservations.
    if (!result->field(kind.searchField, records) || !records.if_list()) continue;
    count += records.if_list()->size();
    lists.emplace_back(&kind, std::move(records));
  }
  hits_.reserve(count);
  Reading reading;
  reading.values.reserve(4 * count);
  std::vector<std::size_t> ends;  // of each hit's values
  ends.reserve(count);
  for (const auto& [kind, records] : lists) {
    for (const auto& record : *records.if_list()) {
      Hit hit;
      hit.kind = kind;
      const std::size_t before = reading.values.size();
      reading.hit_begin = before;
      // The kind's value goes in before the record's type is known, and the else branch below
      // takes it out again.
      reading.Add(Kind, kind->word);
      if (DescribeAs<swagger::ModelsDataModel>(record, hit, reading) ||
          DescribeAs<swagger::ModelsComputingModel>(record, hit, reading) ||
          DescribeAs<swagger::ModelsDatacenterModel>(record, hit, reading) ||
          DescribeAs<swagger::ModelsStorageModel>(record, hit, reading)) {
        hit.path = models::DetailsPath(kind->word, *hit.id);
        hits_.push_back(std::move(hit));
        ends.push_back(reading.values.size());
      } else {
        // Drops the values of a record of no known type, so that ends and hits_ stay in step.
        reading.values.resize(before);
      }
    }
  }

  // Each distinct value gets an id; the hits then point into one block of (facet, id).
  ValueCounts ids;  // id + 1 of each value seen
  values_.reserve(reading.values.size());
  for (const auto& [facet, text] : reading.values) {
    // Zero marks a value not seen before, which is why ids are stored one higher. The values x, y,
    // x get the ids 0, 1, 0.
    std::size_t& id = ids.Count(facet, text);
    if (id == 0) {
      distinct_.push_back({facet, text});
      id = distinct_.size();
    }
    values_.push_back({facet, static_cast<std::uint32_t>(id - 1)});
  }
  // The spans are taken only now that values_ has stopped growing. With ends 3 and 5, the first
  // hit gets values 0 to 2 and the second 3 and 4.
  for (std::size_t h = 0, begin = 0; h < hits_.size(); begin = ends[h++])
    hits_[h].values = std::span<const FacetValue>(values_).subspan(begin, ends[h] - begin);
  for (const auto& hit : hits_) {
    priced_ = priced_ || hit.price.has_value();
    // The record is an untyped pointer, so this cast rests on the datacenter kind's list holding
    // datacenter records.
    const auto* dc = hit.kind->word == "datacenter"
                         ? static_cast<const swagger::ModelsDatacenterModel*>(hit.record)
                         : nullptr;
    if (!dc || dc->Acronym.empty()) continue;
    auto same = std::find_if(datacenter_names_.begin(), datacenter_names_.end(),
                             [&](const auto& known) { return known.first == dc->Acronym; });
    if (same == datacenter_names_.end())
      datacenter_names_.emplace_back(dc->Acronym, dc->Name);
    else
      same->second = {};  // two datacenters of one acronym: neither names it
  }
  // A plain array, since once flags can be neither copied nor moved as a vector might require.
  // Both blocks get their final size here, so threads later fill separate elements without a
  // resize.
  facts_made_.reset(new std::once_flag[hits_.size()]);
  facts_.resize(hits_.size());
}

std::string_view SearchAnswer::datacenter_name(std::string_view acronym) const {
  for (const auto& [a, name] : datacenter_names_)
    if (a == acronym) return name;
  return {};
}

const HitFacts& SearchAnswer::facts(std::size_t h) const {
  // Pages asking for the same hit wait for one computation, while other hits have flags of their
  // own. h must be a valid index into hits_. The facts sit in their own allocation because the
  // record beside them points at them.
  std::call_once(facts_made_[h], [&] {
    facts_[h].reset(new KeptFacts{{this, h, hits_[h].facts(hits_[h].record)}});
  });
  return facts_[h]->facts;
}

value SearchAnswer::facts_record(std::size_t h, const std::shared_ptr<const void>& owner) const {
  // This call also makes facts_[h], which the next line reads.
  if (facts(h).facts.empty()) return {};
  return value(std::shared_ptr<const platform::tmpl::record>(owner, &facts_[h]->record));
}

const std::string* SearchAnswer::facts_line(std::size_t h,
                                            const pages::PageLanguage& language) const {
  const FactLines* lines =
      lines_.For(&language, [&] { return std::make_unique<const FactLines>(language, *this); });
  return lines ? &lines->of(h) : nullptr;
}

const HitMarks* SearchAnswer::marks(std::string_view word) const {
  // The word is copied into the marks, since the view belongs to the caller.
  return marks_.For(word,
                    [&] { return std::make_unique<const HitMarks>(std::string(word), hits_); });
}

FactLines::FactLines(const pages::PageLanguage& language, const SearchAnswer& answer)
    : language_(&language),
      answer_(answer),
      made_(new std::once_flag[answer.hits().size()]),
      lines_(answer.hits().size()) {}

const std::string& FactLines::of(std::size_t h) const {
  // Takes the answer's own flag for the facts while holding this one. That cannot deadlock,
  // because working out facts does not ask for lines.
  std::call_once(made_[h], [&] { lines_[h] = FactsLine(answer_.facts(h).facts, *language_); });
  return lines_[h];
}

std::span<const std::uint32_t> SearchAnswer::in_order(Order order) const {
  const auto i = static_cast<std::size_t>(order);
  std::call_once(sorted_[i], [&] {
    auto& sorted = orders_[i];
    switch (order) {
      case Order::Name:
      case Order::NameDescending: {
        const NameKeys names(hits_);
        const bool descending = order == Order::NameDescending;
        sorted = Sorted(hits_.size(), [&](std::uint32_t a, std::uint32_t b) {
          const int c = names[a].compare(names[b]);
          // Only the comparison is negated, not the tie-break, so this is no plain reversal: names
          // B, A, A sort as 1, 2, 0 by name and as 0, 1, 2 descending.
          return descending ? -c : c;
        });
        break;
      }
      case Order::Price:
        // Kinds without a price come last.
        sorted = Sorted(hits_.size(), [&](std::uint32_t a, std::uint32_t b) {
          const auto& pa = hits_[a].price;
          const auto& pb = hits_[b].price;
          // Prices of none, 500 and 200 give the order 2, 1, 0. Two hits without a price compare
          // equal and keep the catalog's order.
          if (pa.has_value() != pb.has_value()) return pa.has_value() ? -1 : 1;
          if (!pa || *pa == *pb) return 0;
          return *pa < *pb ? -1 : 1;
        });
        break;
      default:
        // Relevance is the catalog's order, so the indices simply run 0, 1, 2 and so on.
        sorted.resize(hits_.size());
        std::iota(sorted.begin(), sorted.end(), 0u);
    }
  });
  return orders_[i];
}

std::span<const std::size_t> SearchAnswer::hits_per_value() const {
  std::call_once(counted_, [&] {
    hits_per_value_.assign(distinct_.size(), 0);
    // Counting values counts hits, because a hit lists a value once at most.
    for (const auto& v : values_) ++hits_per_value_[v.id];
  });
  return hits_per_value_;
}

std::shared_ptr<const SearchAnswer> PreparedAnswers::For(const value& found) {
  // Found again by the decoded records, which a prepared answer keeps alive: an address in the
  // list is never that of other records.
  const void* records = found.as<swagger::ModelsSearchResult>();
  // Without records there is no address to tell answers apart by, so such an answer is prepared
  // for this page alone and not kept.
  if (!records) return std::make_shared<const SearchAnswer>(found);
  const auto same = [&](const SearchAnswer& a) { return a.records() == records; };
  if (auto kept = recent_.find(same)) return kept;
  // The answer is prepared after the lookup has missed, so two pages may do so at once; keep
  // receives the same test as find.
  return recent_.keep(std::make_shared<const SearchAnswer>(found), 1, same);
}

}  // namespace search
