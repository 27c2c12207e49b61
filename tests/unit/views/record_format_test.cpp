/*
 * Checks the texts that the format functions make of numbers, prices, scaling codes and links. Two
 * tests call the functions directly from tables of cases, so a failure names its row. The last one
 * reaches them the way a template does: they are registered in a function table, a template set is
 * built over it, and a template is added, finished and then executed, in that order. Errors come
 * back as text, where an empty string means success.
 */
#include "pages/record_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/tmpl/engine.hpp"

namespace {

// The call is wrapped in a function so that formatters with different parameters fit in one table;
// it runs when the loop reaches its row.
struct FormatCase {
  std::string what;
  std::function<std::string()> format;
  std::string want;
};

TEST(RecordFormatTest, NumbersGetTheirUnitsAndSeparators) {
  // The lowest 64-bit number has no positive counterpart, so a formatter that simply negates its
  // argument would overflow on it.
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  // Sizes change unit at 1024 GiB and are rounded to hundredths, without trailing zeros: 10000 /
  // 1024 = 9.765… gives "9.77 TiB", and 2047 / 1024 = 1.999… rounds up to "2 TiB". Prices are in
  // cents and keep two decimals, with the minus before the euro sign.
  const std::vector<FormatCase> cases{
      {"small number", [] { return pages::Thousands(999); }, "999"},
      {"one group", [] { return pages::Thousands(1000); }, "1,000"},
      {"many groups", [] { return pages::Thousands(3200000000); }, "3,200,000,000"},
      {"negative", [] { return pages::Thousands(-1234567); }, "-1,234,567"},
      {"lowest", [&] { return pages::Thousands(lowest); }, "-9,223,372,036,854,775,808"},
      {"GiB", [] { return pages::Gibibytes(64); }, "64 GiB"},
      {"just under a TiB", [] { return pages::Gibibytes(1023); }, "1,023 GiB"},
      {"one TiB", [] { return pages::Gibibytes(1024); }, "1 TiB"},
      {"a TiB and a half", [] { return pages::Gibibytes(1536); }, "1.5 TiB"},
      {"rounded to hundredths", [] { return pages::Gibibytes(10000); }, "9.77 TiB"},
      {"rounds up into a whole", [] { return pages::Gibibytes(2047); }, "2 TiB"},
      {"large TiB", [] { return pages::Gibibytes(2048000); }, "2,000 TiB"},
      {"one of a unit", [] { return pages::CountOf(1, "core"); }, "1 core"},
      {"many of a unit", [] { return pages::CountOf(16896, "CUDA core"); }, "16,896 CUDA cores"},
      {"none of a unit", [] { return pages::CountOf(0, "GPU"); }, "0 GPUs"},
      {"cents", [] { return pages::Price(120); }, "€1.20"},
      {"under a euro", [] { return pages::Price(5); }, "€0.05"},
      {"large price", [] { return pages::Price(3200000000); }, "€32,000,000.00"},
      {"negative price", [] { return pages::Price(-250); }, "-€2.50"},
      {"scaling code 1", [] { return pages::ScalingModel(1); }, "Fixed size: does not scale"},
      {"scaling code 2", [] { return pages::ScalingModel(2); },
       "Strong scaling: the same problem on more cores"},
      {"scaling code 3", [] { return pages::ScalingModel(3); },
       "Weak scaling: a larger problem on more cores"},
      {"unknown scaling code", [] { return pages::ScalingModel(7); }, "model 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.want) << c.what;
}

TEST(RecordFormatTest, OnlyAbsoluteHttpUrlsAreWebLinks) {
  struct LinkCase {
    std::string text;
    bool link;
  };
  const std::vector<LinkCase> cases{
      {"https://data.example/sst", true},
      {"http://data.example/", true},
      {"HTTPS://data.example/", true},
      {"https://", false},
      {"s3://bucket/path/", false},
      {"javascript:alert(1)", false},
      {"/details/data/x", false},
      {"data.example/sst", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pages::IsWebLink(c.text), c.link) << c.text;
}

// The functions as templates call them: their names, arguments and the errors of wrong ones.
TEST(RecordFormatTest, TemplatesCallThemByNameAndWrongArgumentsFail) {
  platform::tmpl::function_table functions;
  pages::RegisterFormatFunctions(functions);
  platform::tmpl::template_set set(functions);
  std::string error;
  ASSERT_TRUE(set.add("page.tpl",
                      "{{thousands .N}}|{{gibibytes .G}}|{{countOf .N \"core\"}}|{{price .P}}|"
                      "{{yesNo .F}}|{{scalingModel 2}}|{{isWebLink .L}}|{{isWebLink .N}}",
                      error))
      << error;
  ASSERT_TRUE(set.finish(error)) << error;
  // N is used three times in the template: thousands and countOf format it, while isWebLink
  // answers false for a number instead of failing.
  platform::tmpl::map data{
      {"N", 4096}, {"G", 512}, {"P", 900}, {"F", true}, {"L", "https://x.example/"}};
  std::string out;
  EXPECT_EQ(set.execute("page.tpl", platform::tmpl::value(data), out), "");
  EXPECT_EQ(out,
            "4,096|512 GiB|4,096 cores|€9.00|Yes|Strong scaling: the same problem on more "
            "cores|true|false");

  // In turn: a text where a number belongs, no argument, a missing unit, a number where a truth
  // value belongs, and one argument too many.
  for (const std::string& wrong :
       {std::string("{{thousands \"12\"}}"), std::string("{{gibibytes}}"),
        std::string("{{countOf 3}}"), std::string("{{yesNo 1}}"), std::string("{{price 1 2}}")}) {
    platform::tmpl::template_set one(functions);
    // Adding and finishing succeed even with wrong arguments; the error appears only when the
    // template runs, so that is where the test looks for it.
    ASSERT_TRUE(one.add("t.tpl", wrong, error)) << error;
    ASSERT_TRUE(one.finish(error)) << error;
    std::string partial;
    EXPECT_NE(one.execute("t.tpl", platform::tmpl::value(platform::tmpl::map{}), partial), "")
        << wrong;
  }
}

}  // namespace
