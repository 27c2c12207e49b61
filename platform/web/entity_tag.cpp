/*
 * Walks an If-None-Match list tag by tag and compares each with the given one, leaving out the W/
 * mark on both sides.
 */
#include "platform/web/entity_tag.hpp"

namespace platform::web {

namespace {

std::string_view opaque(std::string_view tag) {
  if (tag.starts_with("W/")) tag.remove_prefix(2);
  return tag;
}

bool list_space(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

bool none_match_names(std::string_view if_none_match, std::string_view etag) {
  const std::string_view wanted = opaque(etag);
  std::size_t i = 0;
  while (i < if_none_match.size()) {
    if (list_space(if_none_match[i])) {
      ++i;
      continue;
    }
    if (if_none_match[i] == '*') return true;
    // One tag: an optional W/, then a quoted text, which may hold commas.
    const std::size_t start = i;
    if (if_none_match.substr(i, 2) == "W/") i += 2;
    // Text that is not a quoted tag ends the walk without a match, though a match found before it
    // has already counted.
    if (i >= if_none_match.size() || if_none_match[i] != '"') return false;
    const auto close = if_none_match.find('"', i + 1);
    if (close == std::string_view::npos) return false;
    i = close + 1;
    // The quotes are part of the comparison, so etag must come with its own.
    if (opaque(if_none_match.substr(start, i - start)) == wanted) return true;
  }
  return false;
}

}  // namespace platform::web
