#include "platform/i18n/locale_format.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::i18n::locale_format;

// ICU's spaces: a narrow no-break space between French groups, a no-break space before a
// currency sign that follows the number.
const std::string nnbsp = "\u202f";
const std::string nbsp = "\u00a0";

struct number_case {
  std::int64_t n;
  std::string en, de, fr;
};

void expect_each(const std::vector<number_case>& cases,
                 std::string (*format)(const locale_format&, std::int64_t)) {
  const locale_format en("en"), de("de"), fr("fr");
  for (const auto& c : cases) {
    EXPECT_EQ(format(en, c.n), c.en) << c.n;
    EXPECT_EQ(format(de, c.n), c.de) << c.n;
    EXPECT_EQ(format(fr, c.n), c.fr) << c.n;
  }
}

TEST(locale_format, integers_are_grouped_as_each_language_writes_them) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  expect_each(
      {
          {0, "0", "0", "0"},
          {999, "999", "999", "999"},
          {1234, "1,234", "1.234", "1" + nnbsp + "234"},
          {-1234567, "-1,234,567", "-1.234.567", "-1" + nnbsp + "234" + nnbsp + "567"},
          {lowest, "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808",
           "-9" + nnbsp + "223" + nnbsp + "372" + nnbsp + "036" + nnbsp + "854" + nnbsp + "775" +
               nnbsp + "808"},
      },
      [](const locale_format& f, std::int64_t n) { return f.integer(n); });
}

TEST(locale_format, hundredths_drop_trailing_zeros) {
  expect_each(
      {
          {150, "1.5", "1,5", "1,5"},
          {977, "9.77", "9,77", "9,77"},
          {200, "2", "2", "2"},
          {5, "0.05", "0,05", "0,05"},
          {-123456, "-1,234.56", "-1.234,56", "-1" + nnbsp + "234,56"},
      },
      [](const locale_format& f, std::int64_t n) { return f.hundredths(n); });
}

TEST(locale_format, euro_prices_keep_their_cents) {
  expect_each(
      {
          {123456, "€1,234.56", "1.234,56" + nbsp + "€", "1" + nnbsp + "234,56" + nbsp + "€"},
          {120, "€1.20", "1,20" + nbsp + "€", "1,20" + nbsp + "€"},
          {5, "€0.05", "0,05" + nbsp + "€", "0,05" + nbsp + "€"},
          {-250, "-€2.50", "-2,50" + nbsp + "€", "-2,50" + nbsp + "€"},
          {3200000000, "€32,000,000.00", "32.000.000,00" + nbsp + "€",
           "32" + nnbsp + "000" + nnbsp + "000,00" + nbsp + "€"},
      },
      [](const locale_format& f, std::int64_t n) { return f.price(n); });
}

TEST(locale_format, other_currencies_and_bad_codes) {
  const locale_format de("de");
  EXPECT_EQ(de.price(1999, "CHF"), "19,99" + nbsp + "CHF");
  EXPECT_THROW(de.price(1, "E"), std::runtime_error);
}

TEST(locale_format, dates_in_the_medium_form) {
  using namespace std::chrono;
  const sys_days day = year{2027} / January / 4;
  EXPECT_EQ(locale_format("en").date(day), "Jan 4, 2027");
  EXPECT_EQ(locale_format("de").date(day), "04.01.2027");
  EXPECT_EQ(locale_format("fr").date(day), "4 janv. 2027");
}

TEST(locale_format, moments_in_utc_to_the_minute) {
  using namespace std::chrono;
  const sys_seconds morning = sys_days(year{2027} / January / 4) + hours(8) + minutes(30);
  const sys_seconds afternoon =
      sys_days(year{2026} / December / 31) + hours(14) + minutes(5) + seconds(59);
  const struct {
    const char* language;
    sys_seconds when;
    std::string shown;
  } cases[] = {
      {"en", morning, "Jan 4, 2027, 8:30" + nnbsp + "AM UTC"},
      {"en", afternoon, "Dec 31, 2026, 2:05" + nnbsp + "PM UTC"},
      {"de", morning, "4. Jan. 2027, 08:30 UTC"},
      {"de", afternoon, "31. Dez. 2026, 14:05 UTC"},
      {"fr", morning, "4 janv. 2027, 08:30 UTC"},
      {"fr", afternoon, "31 déc. 2026, 14:05 UTC"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(locale_format(c.language).date_time(c.when), c.shown) << c.language;
}

}  // namespace
