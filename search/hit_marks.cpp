#include "search/hit_marks.hpp"

#include <utility>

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

}  // namespace

HitMarks::HitMarks(std::string word, const std::vector<Hit>& hits)
    : word_(std::move(word)),
      words_(word_),
      hits_(hits),
      made_(new std::once_flag[hits.size()]),
      marked_(hits.size()) {}

const HitMarks::Marked& HitMarks::of(std::size_t h) const {
  std::call_once(made_[h], [&] {
    marked_[h] = {Marks(words_, *hits_[h].name), Marks(words_, *hits_[h].short_description)};
  });
  return marked_[h];
}

const HitMarks* MarksByWord::For(std::string_view word, const std::vector<Hit>& hits) const {
  for (const auto& slot : kept_) {
    const HitMarks* marks = slot.load(std::memory_order_acquire);
    if (!marks) break;
    if (marks->word() == word) return marks;
  }
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < kWords; ++i) {
    // Another page may have filled a slot since.
    if (const HitMarks* marks = kept_[i].load(std::memory_order_relaxed)) {
      if (marks->word() == word) return marks;
      continue;
    }
    owned_[i] = std::make_unique<const HitMarks>(std::string(word), hits);
    kept_[i].store(owned_[i].get(), std::memory_order_release);
    return owned_[i].get();
  }
  return nullptr;
}

}  // namespace search
