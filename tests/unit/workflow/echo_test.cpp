// The echo of saved values: prefixed lines, no control bytes, a cap shared by one save.
#include <gtest/gtest.h>

#include "controllers/workflow_echo.hpp"

namespace {

using controllers::EchoText;

struct EchoCase {
  const char* name;
  std::string value;
  std::size_t budget;
  std::string echoed;
  std::size_t budget_left;
};

class Echo : public testing::TestWithParam<EchoCase> {};

TEST_P(Echo, PrefixesEveryLineAndDropsControlBytes) {
  const auto& c = GetParam();
  std::size_t budget = c.budget;
  EXPECT_EQ(EchoText("p> ", c.value, budget), c.echoed);
  EXPECT_EQ(budget, c.budget_left);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Echo,
    testing::Values(
        EchoCase{"empty", "", 10, "p> ", 10}, EchoCase{"one_line", "<a/>", 10, "p> <a/>", 6},
        EchoCase{"breaks_of_each_kind", "a\nb\r\nc\rd", 100, "p> a\np> b\np> c\np> d", 92},
        EchoCase{"forged_entry", "x\n2026/12/24 10:00:00.000 [C] y", 100,
                 "p> x\np> 2026/12/24 10:00:00.000 [C] y", 69},
        EchoCase{"control_bytes_but_tab", std::string("a\x1b[2K\tb\x7f\0c", 10), 100, "p> a[2K\tbc",
                 90},
        EchoCase{"cut_at_the_budget", "abcdefgh", 3, "p> abc\np> ... 5 more bytes not shown", 0},
        EchoCase{"nothing_left", "abc", 0, "p> \np> ... 3 more bytes not shown", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The budget is one save's: what the first echo used is gone for the second.
TEST(EchoBudget, IsSharedByTheEchoesOfOneSave) {
  std::size_t budget = 5;
  EXPECT_EQ(EchoText("a> ", "1234", budget), "a> 1234");
  EXPECT_EQ(EchoText("b> ", "5678", budget), "b> 5\nb> ... 3 more bytes not shown");
  EXPECT_EQ(budget, 0u);
}

}  // namespace
