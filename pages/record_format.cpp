#include "pages/record_format.hpp"

#include <array>
#include <span>
#include <utility>

#include "platform/text/ascii.hpp"

namespace pages {

namespace {

using platform::i18n::N_;
using platform::tmpl::value;

// The magnitude without overflow for the most negative number.
std::uint64_t Magnitude(std::int64_t n) {
  return n < 0 ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
}

std::string Arity(std::string_view name, std::size_t want, std::size_t got) {
  return "wrong number of args for " + std::string(name) + ": want " + std::to_string(want) +
         " got " + std::to_string(got);
}

// The units record pages count, with their forms.
struct CountedUnit {
  std::string_view word;
  platform::i18n::plural_texts forms;
};
constexpr std::array<CountedUnit, 2> kCountedUnits{{
    {"core", N_("%s core", "%s cores")},
    {"GPU", N_("%s GPU", "%s GPUs")},
}};

// A function of one integer argument, in language.
template <std::string (*Format)(std::int64_t, const PageLanguage&)>
platform::tmpl::function OfInteger(std::string_view name, const PageLanguage& language) {
  return [name, &language](std::span<const value> args, std::string& error) -> value {
    if (args.size() != 1) {
      error = Arity(name, 1, args.size());
      return {};
    }
    const std::int64_t* n = args[0].if_int();
    if (!n) {
      error = std::string(name) + ": expected an integer";
      return {};
    }
    return Format(*n, language);
  };
}

platform::tmpl::function CountOfCall(const PageLanguage& language) {
  return [&language](std::span<const value> args, std::string& error) -> value {
    if (args.size() != 2) {
      error = Arity("countOf", 2, args.size());
      return {};
    }
    const std::int64_t* n = args[0].if_int();
    const std::string* unit = args[1].if_string();
    if (!n || !unit) {
      error = "countOf: expected an integer and a unit word";
      return {};
    }
    return CountOf(*n, *unit, language);
  };
}

platform::tmpl::function YesNoCall(const PageLanguage& language) {
  return [&language](std::span<const value> args, std::string& error) -> value {
    if (args.size() != 1) {
      error = Arity("yesNo", 1, args.size());
      return {};
    }
    const bool* flag = args[0].if_bool();
    if (!flag) {
      error = "yesNo: expected true or false";
      return {};
    }
    return YesNo(*flag, language);
  };
}

value IsWebLinkCall(std::span<const value> args, std::string& error) {
  if (args.size() != 1) {
    error = Arity("isWebLink", 1, args.size());
    return {};
  }
  const std::string* text = args[0].if_string();
  return text && IsWebLink(*text);
}

}  // namespace

std::string Thousands(std::int64_t n, const PageLanguage& language) {
  return language.Numbers().integer(n);
}

std::string Gibibytes(std::int64_t gib, const PageLanguage& language) {
  const std::uint64_t size = Magnitude(gib);
  if (size < 1024) return Fill(language.T("%s GiB"), "%s", language.Numbers().integer(gib));
  // Hundredths of a TiB, rounded half up.
  const auto hundredths = static_cast<std::int64_t>((size * 100 + 512) / 1024);
  return Fill(language.T("%s TiB"), "%s",
              language.Numbers().hundredths(gib < 0 ? -hundredths : hundredths));
}

std::string CountOf(std::int64_t n, std::string_view unit, const PageLanguage& language) {
  const std::string count = language.Numbers().integer(n);
  for (const CountedUnit& counted : kCountedUnits)
    if (counted.word == unit)
      return Fill(language.N(counted.forms.singular, counted.forms.plural, n), "%s", count);
  std::string text = count + " " + std::string(unit);
  if (n != 1 && n != -1) text += 's';
  return text;
}

std::string Price(std::int64_t cents, const PageLanguage& language) {
  return language.Numbers().price(cents);
}

std::string ScalingModel(std::int64_t code, const PageLanguage& language) {
  static constexpr std::array<const char*, 3> names{
      N_("Fixed size: does not scale"),
      N_("Strong scaling: the same problem on more cores"),
      N_("Weak scaling: a larger problem on more cores"),
  };
  if (code >= 1 && code <= static_cast<std::int64_t>(names.size()))
    return language.T(names[static_cast<std::size_t>(code - 1)]);
  return Fill(language.T("model %s"), "%s", std::to_string(code));
}

std::string YesNo(bool flag, const PageLanguage& language) {
  return language.T(flag ? N_("Yes") : N_("No"));
}

bool IsWebLink(std::string_view text) {
  using platform::text::istarts_with;
  for (std::string_view scheme : {"http://", "https://"})
    if (istarts_with(text, scheme) && text.size() > scheme.size()) return true;
  return false;
}

void RegisterFormatFunctions(platform::tmpl::function_table& functions,
                             const PageLanguage& language) {
  functions.add("thousands", OfInteger<Thousands>("thousands", language));
  functions.add("gibibytes", OfInteger<Gibibytes>("gibibytes", language));
  functions.add("price", OfInteger<Price>("price", language));
  functions.add("scalingModel", OfInteger<ScalingModel>("scalingModel", language));
  functions.add("countOf", CountOfCall(language));
  functions.add("yesNo", YesNoCall(language));
  functions.add("isWebLink", IsWebLinkCall);
}

}  // namespace pages
