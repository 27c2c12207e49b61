// Finding a map entry or a record field by name, as .Field and index do for every map and
// record they read.
#pragma once

#include "platform/tmpl/value.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform::tmpl::detail {

// A name to look up, ordered against the map's keys as std::string orders them (bytes as
// unsigned char, then length). The first bytes of field names mostly differ, so most of the
// comparisons on the way down the tree end there, without a call to memcmp.
struct entry_name {
  std::string_view text;
};

inline int compare_names(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a[0] != b[0])
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
  return a.compare(b);
}

inline bool operator<(const std::string& key, entry_name name) {
  return compare_names(key, name.text) < 0;
}
inline bool operator<(entry_name name, const std::string& key) {
  return compare_names(name.text, key) < 0;
}

// The entry of m under key, or null.
inline const value* find_entry(const map& m, std::string_view key) {
  auto it = m.find(entry_name{key});
  return it == m.end() ? nullptr : &it->second;
}

// The field of r called name: where r keeps it, or in computed when r computes it; null when r
// has no such field. computed may be what holds r: it is replaced only once r is done with.
inline const value* find_field(const record& r, std::string_view name, value& computed) {
  if (const value* kept = r.field_ref(name)) return kept;
  value next;
  if (!r.field(name, next)) return nullptr;
  computed = std::move(next);
  return &computed;
}

// Where the record type last read at one place in a template keeps the field read there, so
// that the next record of that type is read without looking the name up. The first type whose
// records keep the field as a member stays: a place that sees several types reads the others
// by name. Shared by every thread that runs the template: type and place are one word.
class member_cache {
 public:
  member_cache() = default;
  member_cache(const member_cache&) {}  // a copy starts with nothing remembered
  member_cache& operator=(const member_cache&) = delete;

  // The field of r, when r is of the remembered type; null otherwise.
  const value* find(const record& r) const {
    const std::uint64_t kept = packed_.load(std::memory_order_relaxed);
    if (kept == 0 || kept >> offset_bits != tag_bits(r)) return nullptr;
    return reinterpret_cast<const value*>(static_cast<const char*>(r.object()) +
                                          (kept & offset_mask));
  }

  // Remembers where r's type keeps the field called name, unless a type is remembered already.
  void remember(const record& r, std::string_view name) const {
    if (packed_.load(std::memory_order_relaxed) != 0) return;
    const std::ptrdiff_t offset = r.member_offset(name);
    const std::uint64_t tag = tag_bits(r);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > offset_mask ||
        tag >> (64 - offset_bits) != 0)
      return;
    packed_.store(tag << offset_bits | static_cast<std::uint64_t>(offset),
                  std::memory_order_relaxed);
  }

 private:
  static constexpr int offset_bits = 16;
  static constexpr std::uint64_t offset_mask = (std::uint64_t{1} << offset_bits) - 1;
  static std::uint64_t tag_bits(const record& r) {
    return reinterpret_cast<std::uintptr_t>(r.type_tag());
  }

  mutable std::atomic<std::uint64_t> packed_{0};
};

}  // namespace platform::tmpl::detail
