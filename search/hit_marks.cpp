#include "search/hit_marks.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "search/answer.hpp"

namespace search {

namespace {

// The pieces of text where words occur, as records that keep the pieces alive; empty when no
// word occurs in it.
platform::tmpl::list Marks(const SearchWords& words, std::string_view text) {
  auto pieces = std::make_shared<std::vector<MarkedPiece>>();
  words.Mark(text, *pieces);
  if (pieces->empty()) return {};
  return *platform::tmpl::make_record_list(pieces, *pieces).if_list();
}

// Excerpts of a long text show this much of it, from a little before the first match.
constexpr std::size_t kExcerptBytes = 120;
constexpr std::size_t kExcerptLead = 40;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The part of text around at, cut at blanks where it can be and never inside a character,
// with "…" where it was cut.
std::string Excerpt(std::string_view text, std::size_t at) {
  if (text.size() <= kExcerptBytes) return std::string(text);
  std::size_t from = at > kExcerptLead ? at - kExcerptLead : 0;
  if (from > 0) {
    const std::size_t blank = text.find(' ', from);
    from = blank != std::string_view::npos && blank < at ? blank + 1 : from;
    while (from > 0 && IsContinuation(text[from])) --from;
  }
  std::size_t to = std::min(text.size(), from + kExcerptBytes);
  if (to < text.size()) {
    const std::size_t blank = text.rfind(' ', to);
    if (blank != std::string_view::npos && blank > at) to = blank;
    while (to > from && IsContinuation(text[to])) --to;
  }
  std::string out = from > 0 ? "…" : "";
  out.append(text.substr(from, to - from));
  if (to < text.size()) out += "…";
  return out;
}

// The first of a hit's other texts that holds a word, as a marked excerpt.
void MarkExcerpt(const SearchWords& words, const Hit& hit, HitMarks::Marked& out) {
  thread_local std::vector<LabeledText> texts;
  texts.clear();
  hit.other_texts(hit.record, texts);
  std::vector<MarkedPiece> pieces;
  for (const auto& [label, text] : texts) {
    words.Mark(text, pieces);
    if (pieces.empty()) continue;
    const std::size_t at = pieces.front().plain.if_string()->size();
    out.excerpt = Marks(words, Excerpt(text, at));
    out.excerpt_label = label;
    return;
  }
}

}  // namespace

HitMarks::HitMarks(std::string word, const std::vector<Hit>& hits)
    : word_(std::move(word)),
      words_(word_),
      hits_(hits),
      made_(new std::once_flag[hits.size()]),
      marked_(hits.size()) {}

const HitMarks::Marked& HitMarks::of(std::size_t h) const {
  std::call_once(made_[h], [&] {
    auto& marked = marked_[h];
    marked.name = Marks(words_, *hits_[h].name);
    marked.short_description = Marks(words_, *hits_[h].short_description);
    if (marked.name.empty() && marked.short_description.empty() && hits_[h].other_texts)
      MarkExcerpt(words_, hits_[h], marked);
  });
  return marked_[h];
}

}  // namespace search
