/*
 * Picks one of the supported languages for a request and returns its index. choose_language()
 * tries the query value, then the cookie, then the Accept-Language header, and falls back to index
 * 0. These steps rest on lookup_language(), which shortens a tag until it equals a supported one;
 * parse_ranges() first splits the header and sorts its ranges by quality. Malformed input is
 * passed over, not reported.
 */
#include "platform/i18n/negotiation.hpp"

#include <algorithm>
#include <vector>

#include "platform/text/ascii.hpp"
#include "platform/text/http_space.hpp"

namespace platform::i18n {

namespace {

// A language range: "*", or 1-8 letters followed by "-" and 1-8 letters or digits, repeated.
bool well_formed_range(std::string_view range) {
  if (range == "*") return true;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t dash = range.find('-', start);
    // Without a dash the length reaches far past the end and substr() cuts it there. An empty
    // part, as in "en-" or "en--US", is refused.
    const std::string_view part = range.substr(start, dash - start);
    if (part.empty() || part.size() > 8) return false;
    for (char c : part) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      // Digits may stand only after the first part: "es-419" passes, "419" does not.
      if (!letter && (first || c < '0' || c > '9')) return false;
    }
    if (dash == std::string_view::npos) return true;
    start = dash + 1;
    first = false;
  }
}

// A quality value: 0, 1, or 0. and 1. with up to three digits (1.000 at most); in thousandths.
std::optional<int> quality(std::string_view q) {
  if (q.empty() || q.size() > 5 || (q[0] != '0' && q[0] != '1')) return std::nullopt;
  int value = (q[0] - '0') * 1000;
  if (q.size() > 1) {
    if (q[1] != '.') return std::nullopt;
    int scale = 100;
    for (char c : q.substr(2)) {
      if (c < '0' || c > '9') return std::nullopt;
      // "0.85" gives 0 + 8 * 100 + 5 * 10 = 850. The length limit above leaves at most three
      // digits, so scale is not used once it reaches 0.
      value += (c - '0') * scale;
      scale /= 10;
    }
  }
  if (value > 1000) return std::nullopt;
  return value;
}

struct weighted_range {
  // Points into the header text, which must outlive it.
  std::string_view range;
  int q;
};

// The ranges with their qualities, malformed ones left out.
std::vector<weighted_range> parse_ranges(std::string_view header) {
  std::vector<weighted_range> ranges;
  std::size_t start = 0;
  while (start <= header.size()) {
    const std::size_t comma = header.find(',', start);
    std::string_view item = header.substr(start, comma - start);
    // One past the size ends the loop after the last item. An empty item, or an empty header,
    // fails well_formed_range() and is dropped.
    start = comma == std::string_view::npos ? header.size() + 1 : comma + 1;
    const std::size_t semicolon = item.find(';');
    const std::string_view range = text::trim_http_space(item.substr(0, semicolon));
    int q = 1000;
    bool valid = well_formed_range(range);
    if (valid && semicolon != std::string_view::npos) {
      // The rest of the item must be a quality: anything else after the semicolon, a second
      // parameter included, drops the range.
      const std::string_view param = text::trim_http_space(item.substr(semicolon + 1));
      auto weight = param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '='
                        ? quality(param.substr(2))
                        : std::nullopt;
      valid = weight.has_value();
      if (weight) q = *weight;
    }
    if (valid) ranges.push_back({range, q});
  }
  // Stable, so ranges of equal quality keep the header's order: "de;q=0.8, fr, en" becomes fr, en,
  // de.
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const weighted_range& a, const weighted_range& b) { return a.q > b.q; });
  return ranges;
}

}  // namespace

std::optional<std::size_t> lookup_language(std::string_view tag,
                                           std::span<const std::string> supported) {
  if (tag == "*" || !well_formed_range(tag)) return std::nullopt;
  // "de-CH-1996" is tried as it is, then as "de-CH", then as "de". Only the tag is shortened, so
  // "de" does not match a supported "de-CH".
  for (;;) {
    for (std::size_t i = 0; i < supported.size(); ++i)
      if (text::iequals(tag, supported[i])) return i;
    const std::size_t dash = tag.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    tag = tag.substr(0, dash);
    // A single-letter subtag (an extension's or private use's) goes with the one after it.
    if (tag.size() >= 2 && tag[tag.size() - 2] == '-') tag = tag.substr(0, tag.size() - 2);
  }
}

std::optional<std::size_t> negotiate_language(std::string_view accept_language,
                                              std::span<const std::string> supported) {
  const std::vector<weighted_range> ranges = parse_ranges(accept_language);
  // A refusal counts only for the language it names exactly: "de-CH;q=0" leaves a supported "de"
  // allowed, and "*;q=0" refuses nothing.
  std::vector<bool> refused(supported.size(), false);
  for (const weighted_range& r : ranges)
    if (r.q == 0)
      if (auto i = lookup_language(r.range, supported); i && text::iequals(r.range, supported[*i]))
        refused[*i] = true;
  for (const weighted_range& r : ranges) {
    if (r.q == 0) break;  // sorted: the refusals come last
    // With en and de supported, "*, en;q=0" passes over en and returns de.
    if (r.range == "*") {
      for (std::size_t i = 0; i < supported.size(); ++i)
        if (!refused[i]) return i;
      continue;
    }
    if (auto i = lookup_language(r.range, supported); i && !refused[*i]) return i;
  }
  return std::nullopt;
}

language_choice choose_language(std::string_view query_lang, std::string_view cookie_lang,
                                std::string_view accept_language,
                                std::span<const std::string> supported) {
  using source = language_choice::source;
  if (auto i = lookup_language(query_lang, supported)) return {*i, source::query};
  if (auto i = lookup_language(cookie_lang, supported)) return {*i, source::cookie};
  // The source is accept_language even when the header matched nothing and index 0 is the default;
  // supported must not be empty for that index to be valid.
  return {negotiate_language(accept_language, supported).value_or(0), source::accept_language};
}

}  // namespace platform::i18n
