#include "search/marked_text.hpp"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/ascii.hpp"
#include "platform/text/fold.hpp"

namespace search {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Where folded (a word in lower case) next occurs in text from `from` on, ignoring the case of
// ASCII letters; npos when nowhere. The texts are scanned for the word's first byte 16 at a
// time, in either case at once: for a lower-case letter, a byte with the case bit set equals it
// exactly when the byte is that letter in either case.
std::size_t FindFolded(std::string_view text, std::string_view folded, std::size_t from) {
  if (folded.empty() || text.size() < folded.size()) return std::string_view::npos;
  const std::size_t last = text.size() - folded.size();  // the last place a match can begin
  const char first = folded[0];
  const char case_bit = first >= 'a' && first <= 'z' ? 0x20 : 0;
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(first);
  const __m128i either_case = _mm_set1_epi8(case_bit);
  for (; at + 16 <= text.size() && at <= last; at += 16) {
    const __m128i bytes = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), either_case);
    for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))); m;
         m &= m - 1) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(m));
      if (candidate > last) return std::string_view::npos;
      if (platform::text::istarts_with(text.substr(candidate + 1), folded.substr(1)))
        return candidate;
    }
  }
#endif
  for (; at <= last; ++at)
    if ((text[at] | case_bit) == first &&
        platform::text::istarts_with(text.substr(at + 1), folded.substr(1)))
      return at;
  return std::string_view::npos;
}

}  // namespace

SearchWords::SearchWords(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size()) {
    while (i < word.size() && IsSpace(word[i])) ++i;
    std::size_t start = i;
    while (i < word.size() && !IsSpace(word[i])) ++i;
    if (i == start) continue;
    std::string folded = platform::text::fold(word.substr(start, i - start));
    if (folded.empty()) continue;  // accents alone
    if (std::find(folded_.begin(), folded_.end(), folded) == folded_.end()) {
      ascii_ = ascii_ && platform::text::is_ascii(folded);
      folded_.push_back(std::move(folded));
    }
    if (folded_.size() == kMostWords) break;
  }
}

std::string_view record_type_name(const MarkedPiece*) { return "search.MarkedPiece"; }

platform::tmpl::member_table<MarkedPiece> record_members(const MarkedPiece*) {
  static constexpr std::pair<std::string_view, platform::tmpl::value MarkedPiece::*> kFields[] = {
      {"Plain", &MarkedPiece::plain}, {"Mark", &MarkedPiece::mark}};
  return kFields;
}

void SearchWords::Mark(std::string_view text, std::vector<MarkedPiece>& out) const {
  if (folded_.empty()) return;
  // A buffer of this thread's that the next call reuses.
  thread_local std::vector<std::pair<std::size_t, std::size_t>> matches;  // [begin, end)
  matches.clear();
  if (platform::text::is_ascii(text)) {
    // Folding ASCII changes no byte's place: the text is searched as it is.
    for (const std::string_view needle : folded_) {
      if (!ascii_ && !platform::text::is_ascii(needle)) continue;
      for (auto at = FindFolded(text, needle, 0); at != std::string_view::npos;
           at = FindFolded(text, needle, at + 1))
        matches.emplace_back(at, at + needle.size());
    }
  } else {
    const platform::text::folded_text folded(text);
    const std::string_view haystack = folded.text();
    for (const std::string_view needle : folded_)
      for (auto at = haystack.find(needle); at != std::string_view::npos;
           at = haystack.find(needle, at + 1))
        matches.push_back(folded.source(at, at + needle.size()));
  }
  if (matches.empty()) return;
  std::sort(matches.begin(), matches.end());
  std::size_t done = 0;
  for (std::size_t m = 0; m < matches.size();) {
    auto [begin, end] = matches[m];
    for (++m; m < matches.size() && matches[m].first <= end; ++m)
      end = std::max(end, matches[m].second);
    out.emplace_back(text.substr(done, begin - done), text.substr(begin, end - begin));
    done = end;
  }
  if (done < text.size()) out.emplace_back(text.substr(done), std::string_view());
}

}  // namespace search
