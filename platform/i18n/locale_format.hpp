// Numbers, prices and dates as a language writes them, by ICU's locale data: "1,234.56" in
// English, "1.234,56" in German, "1 234,56" in French (U+202F between the groups; U+00A0
// before a currency sign that follows the number, as ICU gives them).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::i18n {

class locale_format {
 public:
  // language: a BCP 47 tag ("en", "de", "fr-CH"); ICU falls back to its root data for one it
  // does not know.
  explicit locale_format(std::string_view language);
  ~locale_format();

  // Grouped: 1234567 as "1,234,567".
  std::string integer(std::int64_t n) const;
  // hundredths / 100 with at most two decimals, trailing zeros dropped: 150 as "1.5".
  std::string hundredths(std::int64_t hundredths) const;
  // cents / 100 in the currency (ISO 4217) with its two decimals: 120 EUR as "€1.20".
  std::string price(std::int64_t cents, std::string_view currency = "EUR") const;
  // A calendar day in the language's medium form: "Jan 4, 2027", "04.01.2027", "4 janv. 2027".
  std::string date(std::chrono::sys_days day) const;
  // A moment to the minute, in UTC and saying so: "Jan 4, 2027, 8:30 AM UTC" (U+202F before
  // AM), "4. Jan. 2027, 08:30 UTC", "4 janv. 2027, 08:30 UTC".
  std::string date_time(std::chrono::sys_seconds when) const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace platform::i18n
