// Finding a map entry or a record field by name, as .Field and index do for every map and
// record they read.
#pragma once

#include "platform/tmpl/value.hpp"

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

}  // namespace platform::tmpl::detail
