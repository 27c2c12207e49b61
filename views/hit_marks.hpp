// Where the words of one search occur in the names and short descriptions of an answer's hits.
// The pages of a search (its pages, sorts and filters) receive the same answer and show the
// same marks: each hit is marked when a page first shows it, then read by the others.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmpl/value.hpp"
#include "views/marked_text.hpp"

namespace views {

struct Hit;

class HitMarks {
 public:
  // One hit's texts as lists of MarkedPiece records; empty when no word occurs in the text.
  struct Marked {
    platform::tmpl::list name, short_description;
  };

  // hits outlive the marks (the answer keeps both).
  HitMarks(std::string word, const std::vector<Hit>& hits);
  HitMarks(const HitMarks&) = delete;
  HitMarks& operator=(const HitMarks&) = delete;

  const std::string& word() const { return word_; }
  // The marks of hits[h], made on the first call for h; they live as long as this.
  const Marked& of(std::size_t h) const;

 private:
  std::string word_;
  SearchWords words_;
  const std::vector<Hit>& hits_;
  std::unique_ptr<std::once_flag[]> made_;
  mutable std::vector<Marked> marked_;
};

// The marks of an answer's hits for the last few words that asked for them: a word that pages
// of the answer ask for again finds its marks, the oldest give way to new ones.
class MarksByWord {
 public:
  std::shared_ptr<const HitMarks> For(std::string_view word, const std::vector<Hit>& hits) const;

 private:
  static constexpr std::size_t kWords = 4;
  mutable std::mutex mutex_;
  mutable std::vector<std::shared_ptr<const HitMarks>> kept_;  // the newest last
};

}  // namespace views
