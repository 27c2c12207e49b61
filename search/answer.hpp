// What the search view needs of one catalog answer, worked out once for it: the hits with their
// facet values, every distinct value, the hits in each sort order, and where the search's words
// occur in them. The pages of one search (its facets, sorts and pages) that receive the same
// answer share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/resource_kinds.hpp"
#include "pages/page_language.hpp"
#include "platform/memo/recently_used.hpp"
#include "platform/tmpl/value.hpp"
#include "search/hit_card.hpp"
#include "search/hit_marks.hpp"
#include "search/kept_per_key.hpp"

namespace search {

enum Facet : std::size_t { Kind, Owner, Licence, DataType, Protocol, Datacenter, Gpu, kFacets };

// The orders a page can show its hits in; relevance is the catalog's own.
enum class Order : std::size_t { Relevance, Name, NameDescending, Price, kOrders };

// A value of a facet that one of the answer's records has.
struct FacetValue {
  Facet facet;
  std::uint32_t id;  // into SearchAnswer::distinct
};

struct DistinctValue {
  Facet facet;
  std::string_view text;  // lives in the answer (or is a kind's word)
};

// What the page needs of one record of the answer.
struct Hit {
  const models::ResourceKind* kind = nullptr;
  // The record's own texts, which pages share rather than copy.
  const std::string* id = nullptr;
  const std::string* name = nullptr;
  const std::string* short_description = nullptr;
  const std::string* logo = nullptr;
  std::string path;  // of the record's page: /details/<kind>/<ID as a path segment>
  std::optional<std::int64_t> price;   // none when the catalog gives none (or 0)
  std::span<const FacetValue> values;  // a part of SearchAnswer::values

  // The record as a template value whose share is taken of owner. Pages running at once on
  // several threads each make their own owner: counting shares of the one answer they all
  // read would make every core wait for the same cache line.
  platform::tmpl::value Record(const std::shared_ptr<const void>& owner) const {
    return as_value(owner, record);
  }

  const void* record = nullptr;
  platform::tmpl::value (*as_value)(const std::shared_ptr<const void>& owner,
                                    const void* record) = nullptr;
  // What the record's card shows, and the texts an excerpt can come from (hit_card.hpp).
  std::vector<Fact> (*facts)(const void* record) = nullptr;
  void (*other_texts)(const void* record, std::vector<LabeledText>& out) = nullptr;
};

// One language's lines of an answer's card facts (FactsLine), each made when a page in that
// language first shows its hit.
class FactLines {
 public:
  // answer outlives the lines (it keeps them).
  FactLines(const pages::PageLanguage& language, const SearchAnswer& answer);
  FactLines(const FactLines&) = delete;
  FactLines& operator=(const FactLines&) = delete;

  const pages::PageLanguage* key() const { return language_; }
  const std::string& of(std::size_t h) const;

 private:
  const pages::PageLanguage* language_;
  const SearchAnswer& answer_;
  std::unique_ptr<std::once_flag[]> made_;
  mutable std::vector<std::string> lines_;
};

class SearchAnswer {
 public:
  // Every record of found (a ModelsSearchResult) in the kinds' order, each list in the
  // catalog's order.
  explicit SearchAnswer(const platform::tmpl::value& found);
  SearchAnswer(const SearchAnswer&) = delete;
  SearchAnswer& operator=(const SearchAnswer&) = delete;

  // The decoded records it was prepared from; null when found held none.
  const void* records() const { return records_; }
  const std::vector<Hit>& hits() const { return hits_; }
  const std::vector<DistinctValue>& distinct() const { return distinct_; }
  // The hits' indices in that order; ties keep the catalog's order. Each order is sorted when
  // a page first asks for it.
  std::span<const std::uint32_t> in_order(Order order) const;
  // The number of hits with each distinct value, by id; counted when a page first asks.
  std::span<const std::size_t> hits_per_value() const;
  // Whether any hit has a price.
  bool priced() const { return priced_; }
  // The name of the one datacenter of the answer with that acronym; empty when there is none
  // or more than one.
  std::string_view datacenter_name(std::string_view acronym) const;
  // The facts of hits[h]'s card, worked out when a page first shows it.
  const HitFacts& facts(std::size_t h) const;
  // The same as a record for templates that shares owner; null when the card has none.
  platform::tmpl::value facts_record(std::size_t h, const std::shared_ptr<const void>& owner) const;
  // Those facts as one line in language, kept for the first few languages that ask; null for
  // any further one (the page then writes its own).
  const std::string* facts_line(std::size_t h, const pages::PageLanguage& language) const;
  // Where the words of a search occur in the hits' texts, kept while the answer lives; null
  // when the answer keeps marks for too many other words.
  const HitMarks* marks(std::string_view word) const;

 private:
  platform::tmpl::value found_;  // keeps the records alive
  const void* records_ = nullptr;
  std::vector<Hit> hits_;
  std::vector<FacetValue> values_;
  std::vector<DistinctValue> distinct_;
  static constexpr std::size_t kOrders = static_cast<std::size_t>(Order::kOrders);
  mutable std::array<std::once_flag, kOrders> sorted_;
  mutable std::array<std::vector<std::uint32_t>, kOrders> orders_;
  mutable std::once_flag counted_;
  mutable std::vector<std::size_t> hits_per_value_;
  bool priced_ = false;
  std::vector<std::pair<std::string_view, std::string_view>> datacenter_names_;  // by acronym
  // A hit's facts with the record that hands them to templates.
  struct KeptFacts {
    HitFacts facts;
    platform::tmpl::typed_record<HitFacts> record{
        std::shared_ptr<const HitFacts>(std::shared_ptr<const void>(), &facts)};
  };
  std::unique_ptr<std::once_flag[]> facts_made_;
  mutable std::vector<std::unique_ptr<const KeptFacts>> facts_;
  KeptPerKey<FactLines, 4> lines_;  // English, German, French, and the source language
  MarksByWord marks_;
};

// The answers prepared lately, for the pages that receive the same answer again.
class PreparedAnswers {
 public:
  // The prepared answer of found, shared with the other pages that received the same answer
  // (the same decoded records) within the last seconds.
  std::shared_ptr<const SearchAnswer> For(const platform::tmpl::value& found);

 private:
  platform::memo::recently_used<SearchAnswer> recent_{{.entries = 4}};
};

}  // namespace search
