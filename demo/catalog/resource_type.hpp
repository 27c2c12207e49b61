// The four kinds of catalog resources and their type words.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace catalog_demo {

// The values 0 to 3 index the word list and all per-type arrays reached through index_of, so a new
// kind needs an entry at the same position in each of them and in all_types.
enum class resource_type { computing, data, datacenter, storage };

inline constexpr std::array<resource_type, 4> all_types{
    resource_type::computing, resource_type::data, resource_type::datacenter,
    resource_type::storage};

constexpr std::string_view type_word(resource_type t) {
  constexpr std::array<std::string_view, 4> words{"computing", "data", "datacenter", "storage"};
  return words[static_cast<std::size_t>(t)];
}

// Matches exactly, case included: "data" gives resource_type::data, while "Data" or an empty word
// gives nullopt.
constexpr std::optional<resource_type> parse_type_word(std::string_view word) {
  for (auto t : all_types) {
    if (type_word(t) == word) return t;
  }
  return std::nullopt;
}

constexpr std::size_t index_of(resource_type t) { return static_cast<std::size_t>(t); }

}  // namespace catalog_demo
