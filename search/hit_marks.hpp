// Where the words of one search occur in the names and short descriptions of an answer's hits,
// and, for a hit found by another of its texts (its owner, its description), a short excerpt of
// that text with the words marked.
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
#include "search/kept_per_key.hpp"
#include "search/marked_text.hpp"

namespace search {

struct Hit;

class HitMarks {
 public:
  // One hit's texts as lists of MarkedPiece records; empty when no word occurs in the text.
  // The excerpt is empty when the name or short description holds a word.
  struct Marked {
    platform::tmpl::list name, short_description, excerpt;
    // What the excerpt is of, a source text that the page translates ("Owner:"); null without
    // one.
    platform::tmpl::value excerpt_label;
  };

  // hits outlive the marks (the answer keeps both).
  HitMarks(std::string word, const std::vector<Hit>& hits);
  HitMarks(const HitMarks&) = delete;
  HitMarks& operator=(const HitMarks&) = delete;

  // The words it marks, as the search gave them.
  const std::string& key() const { return word_; }
  // The marks of hits[h], made on the first call for h; they live as long as this.
  const Marked& of(std::size_t h) const;

 private:
  std::string word_;
  SearchWords words_;
  const std::vector<Hit>& hits_;
  std::unique_ptr<std::once_flag[]> made_;
  mutable std::vector<Marked> marked_;
};

// The marks of an answer's hits for the first few words that ask for them, kept as long as the
// answer.
using MarksByWord = KeptPerKey<HitMarks, 8>;

}  // namespace search
