#include "pages/record_format.hpp"

#include <array>
#include <span>
#include <utility>

#include "platform/text/ascii.hpp"

namespace pages {

namespace {

using platform::tmpl::value;

// Digits of a non-negative number with a "," between groups of three.
std::string GroupedDigits(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The magnitude without overflow for the most negative number.
std::uint64_t Magnitude(std::int64_t n) {
  return n < 0 ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
}

std::string Signed(std::int64_t n, std::string text) { return n < 0 ? "-" + text : text; }

std::string Arity(std::string_view name, std::size_t want, std::size_t got) {
  return "wrong number of args for " + std::string(name) + ": want " + std::to_string(want) +
         " got " + std::to_string(got);
}

// A function of one integer argument.
template <std::string (*Format)(std::int64_t)>
platform::tmpl::function OfInteger(std::string_view name) {
  return [name](std::span<const value> args, std::string& error) -> value {
    if (args.size() != 1) {
      error = Arity(name, 1, args.size());
      return {};
    }
    const std::int64_t* n = args[0].if_int();
    if (!n) {
      error = std::string(name) + ": expected an integer";
      return {};
    }
    return Format(*n);
  };
}

value CountOfCall(std::span<const value> args, std::string& error) {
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
  return CountOf(*n, *unit);
}

value YesNoCall(std::span<const value> args, std::string& error) {
  if (args.size() != 1) {
    error = Arity("yesNo", 1, args.size());
    return {};
  }
  const bool* flag = args[0].if_bool();
  if (!flag) {
    error = "yesNo: expected true or false";
    return {};
  }
  return std::string(*flag ? "Yes" : "No");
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

std::string Thousands(std::int64_t n) { return Signed(n, GroupedDigits(Magnitude(n))); }

std::string Gibibytes(std::int64_t gib) {
  const std::uint64_t size = Magnitude(gib);
  if (size < 1024) return Signed(gib, GroupedDigits(size) + " GiB");
  // Hundredths of a TiB, rounded half up; trailing zeros dropped.
  const std::uint64_t hundredths = (size * 100 + 512) / 1024;
  std::string text = GroupedDigits(hundredths / 100);
  const std::uint64_t fraction = hundredths % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return Signed(gib, text + " TiB");
}

std::string CountOf(std::int64_t n, std::string_view unit) {
  std::string text = Thousands(n) + " " + std::string(unit);
  if (n != 1 && n != -1) text += 's';
  return text;
}

std::string Price(std::int64_t cents) {
  const std::uint64_t amount = Magnitude(cents);
  std::string fraction = std::to_string(amount % 100);
  if (fraction.size() == 1) fraction.insert(0, 1, '0');
  return Signed(cents, "€" + GroupedDigits(amount / 100) + "." + fraction);
}

std::string ScalingModel(std::int64_t code) {
  static constexpr std::array<std::string_view, 3> names{
      "Fixed size: does not scale",
      "Strong scaling: the same problem on more cores",
      "Weak scaling: a larger problem on more cores",
  };
  if (code >= 1 && code <= static_cast<std::int64_t>(names.size()))
    return std::string(names[static_cast<std::size_t>(code - 1)]);
  return "model " + std::to_string(code);
}

bool IsWebLink(std::string_view text) {
  using platform::text::istarts_with;
  for (std::string_view scheme : {"http://", "https://"})
    if (istarts_with(text, scheme) && text.size() > scheme.size()) return true;
  return false;
}

void RegisterFormatFunctions(platform::tmpl::function_table& functions) {
  functions.add("thousands", OfInteger<Thousands>("thousands"));
  functions.add("gibibytes", OfInteger<Gibibytes>("gibibytes"));
  functions.add("price", OfInteger<Price>("price"));
  functions.add("scalingModel", OfInteger<ScalingModel>("scalingModel"));
  functions.add("countOf", CountOfCall);
  functions.add("yesNo", YesNoCall);
  functions.add("isWebLink", IsWebLinkCall);
}

}  // namespace pages
