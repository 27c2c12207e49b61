// The per-answer part of the search view: ids of distinct values and their counts, the sort
// orders with their ties, the marks of a search word, and the sharing of one prepared answer by
// the pages that received the same records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "pages/page_language.hpp"
#include "platform/tmpl/engine.hpp"
#include "portal/record_values.hpp"
#include "search/answer.hpp"

namespace {

using platform::tmpl::value;
using search::Order;

swagger::ModelsSearchResult Records() {
  swagger::ModelsSearchResult r;
  auto data = [](std::string id, std::string name, std::string dtype) {
    swagger::ModelsDataModel d;
    d.ID = std::move(id);
    d.Name = std::move(name);
    d.Dtype = std::move(dtype);
    return d;
  };
  r.Data = {data("d1", "same", "csv"), data("d2", "Alpha", "csv"), data("d3", "Same", "")};
  swagger::ModelsComputingModel c;
  c.ID = "c1";
  c.Name = "SAME";
  c.Price = 3;
  r.Computing = {c};
  return r;
}

std::vector<std::string> Ids(const search::SearchAnswer& answer, Order order) {
  std::vector<std::string> out;
  for (auto h : answer.in_order(order)) out.emplace_back(*answer.hits()[h].id);
  return out;
}

TEST(SearchAnswer, OrdersKeepTheCatalogsOrderBetweenEqualKeys) {
  const search::SearchAnswer answer(portal::RecordValue(Records()));
  // The kinds' order puts data before computing; names compare without case.
  EXPECT_EQ(Ids(answer, Order::Relevance), (std::vector<std::string>{"d1", "d2", "d3", "c1"}));
  EXPECT_EQ(Ids(answer, Order::Name), (std::vector<std::string>{"d2", "d1", "d3", "c1"}));
  EXPECT_EQ(Ids(answer, Order::NameDescending), (std::vector<std::string>{"d1", "d3", "c1", "d2"}));
  EXPECT_EQ(Ids(answer, Order::Price), (std::vector<std::string>{"c1", "d1", "d2", "d3"}));
}

TEST(SearchAnswer, EachDistinctValueHasOneId) {
  const search::SearchAnswer answer(portal::RecordValue(Records()));
  std::vector<std::string> seen;
  for (const auto& v : answer.distinct())
    seen.push_back(std::to_string(v.facet) + ":" + std::string(v.text));
  // Kind "data", data type "csv", kind "computing", its GPUs "no"; an empty type is no value.
  EXPECT_EQ(seen, (std::vector<std::string>{"0:data", "3:csv", "0:computing", "6:no"}));
  const auto& d1 = answer.hits()[0].values;
  const auto& d2 = answer.hits()[1].values;
  ASSERT_EQ(d1.size(), 2u);
  ASSERT_EQ(d2.size(), 2u);
  EXPECT_EQ(d1[1].id, d2[1].id);  // both csv
  EXPECT_EQ(answer.hits()[2].values.size(), 1u);
}

TEST(SearchAnswer, CountsTheHitsOfEachDistinctValue) {
  const search::SearchAnswer answer(portal::RecordValue(Records()));
  const auto counts = answer.hits_per_value();
  // data 3, csv 2, computing 1, no GPUs 1, in the order of the ids above.
  EXPECT_EQ(std::vector<std::size_t>(counts.begin(), counts.end()),
            (std::vector<std::size_t>{3, 2, 1, 1}));
}

TEST(SearchAnswer, PagesOfTheSameRecordsShareOnePreparedAnswer) {
  const value found = portal::RecordValue(Records());
  const value same = found;  // another page's value of the same decoded records
  search::PreparedAnswers answers;
  const auto first = answers.For(found);
  EXPECT_EQ(answers.For(same), first);
  // Equal records decoded separately are prepared for themselves.
  const auto other = answers.For(portal::RecordValue(Records()));
  EXPECT_NE(other, first);
  EXPECT_EQ(Ids(*other, Order::Name), Ids(*first, Order::Name));
}

// A hit's text as its marks show it: "[" and "]" around each mark; "-" when nothing is marked.
std::string Shown(const platform::tmpl::list& pieces) {
  if (pieces.empty()) return "-";
  std::string out;
  for (const value& piece : pieces) {
    const search::MarkedPiece* p = piece.as<search::MarkedPiece>();
    if (!p) return "not a piece";
    out += *p->plain.if_string();
    if (!p->mark.if_string()->empty()) out += "[" + *p->mark.if_string() + "]";
  }
  return out;
}

TEST(SearchAnswer, AWordsMarksAreMadeOnceForAllItsPagesAndKeptForAFewWords) {
  const search::SearchAnswer answer(portal::RecordValue(Records()));
  const search::HitMarks* same = answer.marks("same");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(Shown(same->of(0).name), "[same]");
  EXPECT_EQ(Shown(same->of(1).name), "-");  // Alpha
  EXPECT_EQ(Shown(same->of(3).name), "[SAME]");
  EXPECT_EQ(&same->of(3), &same->of(3));
  EXPECT_EQ(answer.marks("same"), same);  // another page of the same search
  const search::HitMarks* alpha = answer.marks("ALPHA");
  ASSERT_NE(alpha, nullptr);
  EXPECT_NE(alpha, same);
  EXPECT_EQ(Shown(alpha->of(1).name), "[Alpha]");
  // Eight words in all are kept; pages of a ninth make their own.
  for (const char* word : {"a", "b", "c", "d", "e", "f"}) EXPECT_NE(answer.marks(word), nullptr);
  EXPECT_EQ(answer.marks("ninth"), nullptr);
  EXPECT_EQ(answer.marks("same"), same);
}

// Pages on many threads ask for the same words' marks at once: each hit is marked once, and
// every page sees the same pieces.
TEST(SearchAnswer, PagesOnManyThreadsShareTheMarks) {
  const search::SearchAnswer answer(portal::RecordValue(Records()));
  const std::vector<std::string> expected{"[same]", "-", "[Same]", "[SAME]"};
  std::vector<std::thread> pages;
  std::vector<int> wrong(8, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t)
    pages.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        const search::HitMarks* marks = answer.marks(round % 2 ? "same" : "SAME");
        for (std::size_t h = 0; h < expected.size(); ++h)
          if (Shown(marks->of(h).name) != expected[h]) ++wrong[t];
      }
    });
  for (auto& page : pages) page.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

// A card's facts line is kept for the first four languages that ask; pages in a fifth have
// cardFacts write theirs.
TEST(SearchAnswer, FactLinesAreKeptForAFewLanguages) {
  const search::SearchAnswer answer(portal::RecordValue(Records()));
  const platform::i18n::catalogs english;
  std::vector<std::unique_ptr<pages::PageLanguage>> languages;
  for (const char* tag : {"en", "en-GB", "en-US", "en-IE", "en-NZ"})
    languages.push_back(std::make_unique<pages::PageLanguage>(english, 0, tag));
  const std::size_t c1 = 3;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string* line = answer.facts_line(c1, *languages[i]);
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(*line, "Price: €0.03");
  }
  EXPECT_EQ(answer.facts_line(c1, *languages[4]), nullptr);

  platform::tmpl::function_table functions;
  search::RegisterCardFunctions(functions, *languages[4]);
  platform::tmpl::template_set templates(functions);
  std::string error;
  ASSERT_TRUE(templates.add("card", "{{with .}}{{cardFacts .}}{{else}}none{{end}}", error))
      << error;
  ASSERT_TRUE(templates.finish(error)) << error;
  const auto owner = std::make_shared<int>(0);
  for (const auto& [h, want] : {std::pair{c1, "Price: €0.03"}, {0u, "Format: csv"}, {2u, "none"}}) {
    std::string out;
    EXPECT_EQ(templates.execute("card", answer.facts_record(h, owner), out), "");
    EXPECT_EQ(out, want) << h;
  }
}

}  // namespace
