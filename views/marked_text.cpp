#include "views/marked_text.hpp"

#include <algorithm>
#include <utility>

#include "platform/text/ascii.hpp"

namespace views {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Where needle first occurs in text from `from` on, ignoring ASCII case; npos when nowhere.
std::size_t FindFolded(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty() || needle.size() > text.size()) return std::string_view::npos;
  // Most places fail at the first character, which is compared here without a call.
  const char first = platform::text::to_lower(needle[0]);
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
    if (platform::text::to_lower(text[i]) == first &&
        platform::text::iequals(text.substr(i + 1, needle.size() - 1), needle.substr(1)))
      return i;
  return std::string_view::npos;
}

// Text before a match, and the match (empty after the last one).
platform::tmpl::value Pair(std::string_view plain, std::string_view marked) {
  return platform::tmpl::list{plain, marked};
}

}  // namespace

std::vector<std::string> SearchWords(std::string_view word) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < word.size()) {
    while (i < word.size() && IsSpace(word[i])) ++i;
    std::size_t start = i;
    while (i < word.size() && !IsSpace(word[i])) ++i;
    if (i > start) out.emplace_back(word.substr(start, i - start));
  }
  return out;
}

platform::tmpl::value MarkedText(std::string_view text, std::span<const std::string> words) {
  std::vector<std::pair<std::size_t, std::size_t>> matches;  // [begin, end)
  for (const auto& word : words) {
    for (auto at = FindFolded(text, word, 0); at != std::string_view::npos;
         at = FindFolded(text, word, at + 1))
      matches.emplace_back(at, at + word.size());
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  platform::tmpl::list pieces;
  std::size_t done = 0;
  for (std::size_t m = 0; m < matches.size();) {
    auto [begin, end] = matches[m];
    for (++m; m < matches.size() && matches[m].first <= end; ++m)
      end = std::max(end, matches[m].second);
    pieces.push_back(Pair(text.substr(done, begin - done), text.substr(begin, end - begin)));
    done = end;
  }
  if (done < text.size()) pieces.push_back(Pair(text.substr(done), ""));
  return pieces;
}

}  // namespace views
