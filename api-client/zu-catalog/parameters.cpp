/*
 * Turns parameter values into request text and chooses the Accept header. A list first takes its
 * default bracketed form from listText, and parameterToString then exchanges the spaces for the
 * delimiter and trims the brackets.
 */
#include "api-client/zu-catalog/parameters.hpp"

#include <algorithm>

#include "platform/text/ascii.hpp"

namespace swagger {

namespace {

std::string_view delimiter(std::string_view collectionFormat) {
  if (collectionFormat == "csv") return ",";
  if (collectionFormat == "ssv") return " ";
  if (collectionFormat == "tsv") return "\t";
  if (collectionFormat == "pipes") return "|";
  return "";
}

}  // namespace

std::string listText(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ' ';
    out += values[i];
  }
  return out + "]";
}

std::string parameterToString(const std::vector<std::string>& values,
                              std::string_view collectionFormat) {
  const std::string_view delim = delimiter(collectionFormat);
  std::string joined;
  // With {"a", "b"} and "pipes", listText gives "[a b]", this loop makes it "[a|b]", and the
  // trimming below leaves "a|b".
  for (char c : listText(values)) {
    if (c == ' ') {
      joined += delim;
    } else {
      joined += c;
    }
  }
  // The view points into joined, so the trimming copies nothing until the return builds the
  // result.
  std::string_view trimmed = joined;
  while (!trimmed.empty() && (trimmed.front() == '[' || trimmed.front() == ']'))
    trimmed.remove_prefix(1);
  while (!trimmed.empty() && (trimmed.back() == '[' || trimmed.back() == ']'))
    trimmed.remove_suffix(1);
  return std::string(trimmed);
}

std::string parameterToString(std::string_view value, std::string_view /*collectionFormat*/) {
  return std::string(value);
}

std::string selectHeaderAccept(const std::vector<std::string>& accepts) {
  if (accepts.empty()) return "";
  // JSON wins at any position and in any letter case, and is sent in this lower-case spelling
  // rather than the listed one.
  if (contains(accepts, "application/json")) return "application/json";
  std::string out;
  for (std::size_t i = 0; i < accepts.size(); ++i) {
    if (i) out += ',';
    out += accepts[i];
  }
  return out;
}

bool contains(const std::vector<std::string>& haystack, std::string_view needle) {
  return std::any_of(haystack.begin(), haystack.end(),
                     [&](const std::string& s) { return platform::text::iequals(s, needle); });
}

}  // namespace swagger
