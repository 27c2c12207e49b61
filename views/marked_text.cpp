#include "views/marked_text.hpp"

#include <algorithm>
#include <utility>

#include "platform/text/ascii.hpp"

namespace views {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// text with its ASCII letters in lower case, in a buffer of this thread's that the next call
// reuses: a folded text keeps every byte where it was, so positions in it are positions in text.
std::string_view Folded(std::string_view text, std::string& buffer) {
  buffer.assign(text);
  for (char& c : buffer) c = platform::text::to_lower(c);
  return buffer;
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
  if (words.empty()) return {};
  thread_local std::string folded_text, folded_word;
  const std::string_view haystack = Folded(text, folded_text);
  std::vector<std::pair<std::size_t, std::size_t>> matches;  // [begin, end)
  for (const auto& word : words) {
    if (word.empty()) continue;
    const std::string_view needle = Folded(word, folded_word);
    for (auto at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1))
      matches.emplace_back(at, at + needle.size());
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
