// Text cut into pieces where searched words occur, so that a template can wrap the matches in
// <mark> while every piece stays text the engine escapes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmpl/value.hpp"

namespace search {

// Text before a match, and the match (empty in the last piece when the text ends unmatched).
// A template reads them as .Plain and .Mark, where they are kept.
struct MarkedPiece {
  MarkedPiece(std::string_view plain_text, std::string_view marked_text)
      : plain(plain_text), mark(marked_text) {}
  platform::tmpl::value plain, mark;  // text
};
std::string_view record_type_name(const MarkedPiece*);
platform::tmpl::member_table<MarkedPiece> record_members(const MarkedPiece*);

// The words of a search, which mark where they occur in the texts of its hits.
class SearchWords {
 public:
  // The words are the pieces of word between white space, each counted once whatever its case
  // and accents; past the first kMostWords, words mark nothing: each costs a scan of every text
  // shown.
  explicit SearchWords(std::string_view word);
  static constexpr std::size_t kMostWords = 16;

  // Appends to out the pieces that in order give text back, each mark a match; appends nothing
  // when no word occurs in text, which is then shown as it is. Matching ignores case and accents
  // the Unicode way (platform/text/fold.hpp) and marks whole characters; overlapping matches
  // join.
  void Mark(std::string_view text, std::vector<MarkedPiece>& out) const;

 private:
  std::vector<std::string> folded_;  // each word folded
  bool ascii_ = true;                // every folded word is ASCII
};

}  // namespace search
