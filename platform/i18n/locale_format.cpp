/*
 * Formats integers, fixed-point amounts, prices and UTC dates through ICU formatters that the
 * constructor builds for one language. Amounts go from a scaled integer to decimal text to ICU, so
 * they keep every digit. Errors that ICU reports in a status become std::runtime_error in check().
 * The number formatters are used directly by the calls, while the two date formats are prototypes
 * that format_time() clones.
 */
#include "platform/i18n/locale_format.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <stdexcept>

namespace platform::i18n {

namespace {

namespace number = icu::number;

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// A fixed-point number as decimal text, "-12.05", without going through a double.
std::string decimal_text(std::int64_t scaled, int decimals) {
  // The unsigned negation also holds for the smallest int64, which has no positive counterpart.
  const std::uint64_t magnitude =
      scaled < 0 ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
  std::string digits = std::to_string(magnitude);
  // Pads with zeros so that a digit stands before the point: 5 with two decimals becomes "005" and
  // then "0.05".
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  return scaled < 0 ? "-" + digits : digits;
}

void check(UErrorCode status, std::string_view what) {
  // U_FAILURE is false for ICU's warnings, so a locale that falls back to other data does not
  // throw.
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

std::string format_decimal(const number::LocalizedNumberFormatter& f, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  auto formatted =
      f.formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  icu::UnicodeString out = formatted.toString(status);
  // ICU calls do nothing when handed a failed status, so one check after both is enough.
  check(status, "number formatting");
  return utf8(out);
}

}  // namespace

struct locale_format::impl {
  icu::Locale locale;
  number::LocalizedNumberFormatter integers;
  number::LocalizedNumberFormatter fractions;
  number::LocalizedNumberFormatter euros;  // the catalog's currency, made once
  std::unique_ptr<icu::DateFormat> dates;  // cloned per call: formatting one is not thread-safe
  std::unique_ptr<icu::DateFormat> moments;
};

locale_format::locale_format(std::string_view language) : impl_(std::make_unique<impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  impl_->locale = icu::Locale::forLanguageTag(std::string(language), status);
  check(status, "language " + std::string(language));
  impl_->integers = number::NumberFormatter::withLocale(impl_->locale);
  // At most two decimals and no minimum: "1.50" comes out as 1.5 and "2.00" as 2.
  impl_->fractions = number::NumberFormatter::withLocale(impl_->locale)
                         .precision(number::Precision::maxFraction(2));
  // Built on integers, which sets no precision, so the currency's own number of decimals applies.
  impl_->euros = impl_->integers.unit(icu::CurrencyUnit(u"EUR", status));
  check(status, "currency EUR");
  impl_->dates.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, impl_->locale));
  // createDateInstance() reports a failure by a null pointer, not by a status.
  if (!impl_->dates) throw std::runtime_error("no date format for " + std::string(language));
  // A sys_days value is midnight UTC; in a zone behind UTC the day before would be printed. The
  // format takes ownership of the zone.
  impl_->dates->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  // The language's own order of date, time and zone for these fields.
  std::unique_ptr<icu::DateTimePatternGenerator> patterns(
      icu::DateTimePatternGenerator::createInstance(impl_->locale, status));
  check(status, "date patterns for " + std::string(language));
  // The skeleton asks for year, short month, day, hour, minutes and zone; j stands for the hour in
  // the locale's usual 12 or 24 hour cycle. A failure here is caught by the check after the
  // formatter is made.
  const icu::UnicodeString moment = patterns->getBestPattern(u"yMMMdjmmz", status);
  impl_->moments = std::make_unique<icu::SimpleDateFormat>(moment, impl_->locale, status);
  check(status, "date and time format for " + std::string(language));
  impl_->moments->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
}

// Defined here, where impl is a complete type, as unique_ptr needs to delete it.
locale_format::~locale_format() = default;

std::string locale_format::integer(std::int64_t n) const {
  UErrorCode status = U_ZERO_ERROR;
  auto formatted = impl_->integers.formatInt(n, status);
  icu::UnicodeString out = formatted.toString(status);
  check(status, "number formatting");
  return utf8(out);
}

std::string locale_format::hundredths(std::int64_t hundredths) const {
  return format_decimal(impl_->fractions, decimal_text(hundredths, 2));
}

std::string locale_format::price(std::int64_t cents, std::string_view currency) const {
  if (currency == "EUR") return format_decimal(impl_->euros, decimal_text(cents, 2));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString code = icu::UnicodeString::fromUTF8(
      icu::StringPiece(currency.data(), static_cast<int32_t>(currency.size())));
  // Takes a null-terminated UTF-16 code; one of the wrong length, such as "EURO", sets a failed
  // status and check() throws.
  icu::CurrencyUnit unit(code.getTerminatedBuffer(), status);
  check(status, "currency " + std::string(currency));
  return format_decimal(impl_->integers.unit(unit), decimal_text(cents, 2));
}

namespace {

std::string format_time(const icu::DateFormat& prototype, std::chrono::milliseconds since_epoch) {
  std::unique_ptr<icu::DateFormat> f(prototype.clone());
  icu::UnicodeString out;
  // UDate is a double that counts milliseconds since the epoch, hence the casts in date() and
  // date_time().
  f->format(static_cast<UDate>(since_epoch.count()), out);
  return utf8(out);
}

}  // namespace

std::string locale_format::date(std::chrono::sys_days day) const {
  return format_time(*impl_->dates,
                     std::chrono::duration_cast<std::chrono::milliseconds>(day.time_since_epoch()));
}

std::string locale_format::date_time(std::chrono::sys_seconds when) const {
  return format_time(*impl_->moments, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          when.time_since_epoch()));
}

}  // namespace platform::i18n
