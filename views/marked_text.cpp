#include "views/marked_text.hpp"

#include <algorithm>
#include <utility>

#include "platform/text/ascii.hpp"

namespace views {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// text with its ASCII letters in lower case, in buffer: a folded text keeps every byte where it
// was, so positions in it are positions in text. Written without a branch, so that the compiler
// folds many bytes at once.
std::string_view Folded(std::string_view text, std::string& buffer) {
  buffer.resize(text.size());
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<unsigned char*>(buffer.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool upper = static_cast<unsigned char>(in[i] - 'A') < 26;
    out[i] = static_cast<unsigned char>(in[i] | (upper << 5));
  }
  return buffer;
}

}  // namespace

SearchWords::SearchWords(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size()) {
    while (i < word.size() && IsSpace(word[i])) ++i;
    std::size_t start = i;
    while (i < word.size() && !IsSpace(word[i])) ++i;
    if (i > start) folded_.push_back(platform::text::to_lower(word.substr(start, i - start)));
  }
}

std::string_view record_type_name(const MarkedPiece*) { return "views.MarkedPiece"; }

platform::tmpl::member_table<MarkedPiece> record_members(const MarkedPiece*) {
  static constexpr std::pair<std::string_view, platform::tmpl::value MarkedPiece::*> kFields[] = {
      {"Plain", &MarkedPiece::plain}, {"Mark", &MarkedPiece::mark}};
  return kFields;
}

void SearchWords::Mark(std::string_view text, std::vector<MarkedPiece>& out) const {
  if (folded_.empty()) return;
  // Buffers of this thread's that the next call reuses.
  thread_local std::string folded_text;
  thread_local std::vector<std::pair<std::size_t, std::size_t>> matches;  // [begin, end)
  matches.clear();
  const std::string_view haystack = Folded(text, folded_text);
  for (const std::string_view needle : folded_) {
    for (auto at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1))
      matches.emplace_back(at, at + needle.size());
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

}  // namespace views
