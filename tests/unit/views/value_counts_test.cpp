// The table of a number per facet value.
#include "search/value_counts.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tally = std::map<std::pair<unsigned, std::string>, std::size_t>;

// Each text's number as the table holds it: two texts taken for one would show the sum.
void ExpectNumbers(search::ValueCounts& counts, const Tally& expected) {
  for (const auto& [key, n] : expected)
    EXPECT_EQ(counts.Count(key.first, key.second), n) << key.first << " " << key.second;
}

// Texts that agree in length and in their first and last eight bytes, texts of every length
// around a word, one text in two groups, and enough distinct ones to make the table grow.
TEST(ValueCounts, CountsEachTextOfEachGroupApart) {
  std::vector<std::pair<unsigned, std::string>> texts;
  for (int i = 0; i < 10; ++i) texts.push_back({0, "Institute of " + std::string(1, 'a' + i) + " Research"});
  for (int n = 1; n <= 17; ++n) texts.push_back({1, std::string(static_cast<std::size_t>(n), 'x')});
  texts.push_back({2, "yes"});
  texts.push_back({3, "yes"});
  for (int i = 0; i < 500; ++i) texts.push_back({4, "owner " + std::to_string(i)});

  search::ValueCounts counts;
  Tally expected;
  // Each text k times; views of copies, so equal texts never share their bytes.
  std::vector<std::string> copies;
  copies.reserve(texts.size() * 3);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::size_t times = k % 3 + 1;
    for (std::size_t t = 0; t < times; ++t) {
      copies.push_back(texts[k].second);
      ++counts.Count(texts[k].first, copies.back());
    }
    expected[texts[k]] = times;
  }
  ExpectNumbers(counts, expected);
}

TEST(ValueCounts, ANewTextStartsAtZero) {
  search::ValueCounts counts;
  EXPECT_EQ(counts.Count(0, "known"), 0u);
  counts.Count(0, "known") += 2;
  EXPECT_EQ(counts.Count(0, "known"), 2u);
  EXPECT_EQ(counts.Count(1, "known"), 0u);
  ExpectNumbers(counts, {{{0, "known"}, 2}, {{1, "known"}, 0}});
}

}  // namespace
