// Small text utilities of the request builder: parameter texts and the Accept header.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace swagger {

// The default text form of a list: "[" + elements joined by single spaces + "]".
std::string listText(const std::vector<std::string>& values);

// A list in the delimiter of collectionFormat ("csv" ",", "ssv" " ", "tsv" tab, "pipes" "|",
// anything else nothing), with every leading and trailing bracket stripped.
std::string parameterToString(const std::vector<std::string>& values,
                              std::string_view collectionFormat);
std::string parameterToString(std::string_view value, std::string_view collectionFormat);
template <std::integral I>
std::string parameterToString(I value, std::string_view /*collectionFormat*/) {
  if constexpr (std::same_as<I, bool>) {
    return value ? "true" : "false";
  } else {
    return std::to_string(value);
  }
}

// Empty for no media types; "application/json" when listed; else all joined by ",".
std::string selectHeaderAccept(const std::vector<std::string>& accepts);

// True when some element equals needle, both lower-cased.
bool contains(const std::vector<std::string>& haystack, std::string_view needle);

}  // namespace swagger
