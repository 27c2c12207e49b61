#include "views/hit_marks.hpp"

#include <algorithm>
#include <utility>

#include "views/search_answer.hpp"

namespace views {

namespace {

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

std::shared_ptr<const HitMarks> MarksByWord::For(std::string_view word,
                                                 const std::vector<Hit>& hits) const {
  std::lock_guard lock(mutex_);
  auto kept = std::find_if(kept_.begin(), kept_.end(),
                           [&](const auto& marks) { return marks->word() == word; });
  if (kept != kept_.end()) {
    std::rotate(kept, kept + 1, kept_.end());  // now the newest
    return kept_.back();
  }
  if (kept_.size() == kWords) kept_.erase(kept_.begin());
  kept_.push_back(std::make_shared<const HitMarks>(std::string(word), hits));
  return kept_.back();
}

}  // namespace views
