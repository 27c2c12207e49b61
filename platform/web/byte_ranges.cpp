/*
 * Decides whether a Range header gets part of a representation, the whole or a 416, and writes the
 * matching Content-Range text. choose_range() checks the header's form, then If-Range, then the
 * positions against the size. What it cannot read returns a default range_choice, which means the
 * whole.
 */
#include "platform/web/byte_ranges.hpp"

#include <charconv>
#include <optional>

namespace platform::web {

namespace {

// Digits only: from_chars stops at the first other character, so "12x" fails the end check, and a
// number beyond 64 bits gives an error.
std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t n = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A strong validator or the exact date: a weak tag never lets a part through.
bool if_range_holds(std::string_view if_range, std::string_view etag,
                    std::string_view last_modified) {
  if_range = trimmed(if_range);
  if (if_range.empty()) return true;
  if (if_range.front() == '"') return !etag.starts_with("W/") && if_range == etag;
  // Anything not opening with a quote is compared with the date as text, not as a time.
  return !if_range.starts_with("W/") && if_range == last_modified;
}

}  // namespace

range_choice choose_range(std::string_view range, std::string_view if_range, std::uint64_t size,
                          std::string_view etag, std::string_view last_modified) {
  constexpr std::string_view unit = "bytes=";
  range = trimmed(range);
  if (range.size() < unit.size() || range.substr(0, unit.size()) != unit) return {};
  const std::string_view ranges = trimmed(range.substr(unit.size()));
  if (ranges.find(',') != std::string_view::npos) return {};
  const auto dash = ranges.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view from = trimmed(ranges.substr(0, dash)),
                         to = trimmed(ranges.substr(dash + 1));
  if (!if_range_holds(if_range, etag, last_modified)) return {};
  if (from.empty()) {
    // The last n bytes.
    const auto n = whole_number(to);
    if (!n) return {};
    if (*n == 0 || size == 0) return {range_outcome::unsatisfiable, {}};
    // With size 1000, "-100" gives 900 to 999 and "-5000" gives 0 to 999; the comparison keeps the
    // subtraction from wrapping below zero.
    return {range_outcome::partial, {*n >= size ? 0 : size - *n, size - 1}};
  }
  const auto first = whole_number(from);
  if (!first) return {};
  // With size 1000, "900-" and "900-5000" both end at 999. Size 0 is handled apart to avoid
  // wrapping, and is then unsatisfiable below.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!to.empty()) {
    const auto asked = whole_number(to);
    // An end before the start, as in "5-2", makes the header unreadable, so the whole is sent and
    // not a 416.
    if (!asked || *asked < *first) return {};
    if (*asked < last) last = *asked;
  }
  if (*first >= size) return {range_outcome::unsatisfiable, {}};
  return {range_outcome::partial, {*first, last}};
}

std::string content_range(const byte_range& r, std::uint64_t size) {
  return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "/" +
         std::to_string(size);
}

std::string unsatisfied_range(std::uint64_t size) { return "bytes */" + std::to_string(size); }

}  // namespace platform::web
