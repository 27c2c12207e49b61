#include "search/value_counts.hpp"

#include <cstring>

namespace search {

namespace {

std::uint64_t Word(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n < 8 ? n : 8);
  return w;
}

// Mixes the group, the length and the first and last eight bytes: facet values are short, and
// texts that agree in all of these only share a probe sequence.
std::uint64_t Hash(unsigned group, std::string_view text) {
  const std::size_t n = text.size();
  const std::uint64_t tail = n > 8 ? Word(text.data() + n - 8, 8) : 0;
  std::uint64_t h = (Word(text.data(), n) ^ (tail * 0x9e3779b97f4a7c15ull)) + (n << 8) + group;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 32);
}

}  // namespace

std::size_t& ValueCounts::Count(unsigned group, std::string_view text) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash(group, text) & mask;; i = (i + 1) & mask) {
    Entry& slot = slots_[i];
    if (slot.text.empty()) {
      slot = {group, text, 0};
      ++used_;
      return slot.n;
    }
    if (slot.group == group && slot.text == text) return slot.n;
  }
}

void ValueCounts::Grow() {
  std::vector<Entry> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), Entry{});
  const std::size_t mask = slots_.size() - 1;
  for (const Entry& e : old) {
    if (e.text.empty()) continue;
    std::size_t i = Hash(e.group, e.text) & mask;
    while (!slots_[i].text.empty()) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

}  // namespace search
