// A number for each text of groups of texts that repeat a great deal (the facet values of a
// search's hits): how often it occurs, or the id it was given. One flat table of open
// addressing whose slots refer to the texts, instead of a node and a full hash of the text for
// each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace search {

class ValueCounts {
 public:
  // The number kept for a non-empty text of a group (a count, an id), 0 while it is new; the
  // text must outlive the table.
  std::size_t& Count(unsigned group, std::string_view text);

 private:
  struct Entry {
    unsigned group = 0;
    std::string_view text;  // empty: the slot is free
    std::size_t n = 0;
  };

  void Grow();
  std::vector<Entry> slots_;  // a power of two of them, at most half used
  std::size_t used_ = 0;
};

}  // namespace search
