/*
 * Gives item kinds and error kinds their fixed words, and finds an item kind from its word by
 * comparing against the same table.
 */
#include "store/records.hpp"

#include "store/result.hpp"

namespace store {

// The CHECK on workspace_items.kind in the schema lists these same words, so changing or adding
// one needs a migration too.
std::string_view kind_word(item_kind kind) {
  switch (kind) {
    case item_kind::computing:
      return "computing";
    case item_kind::data:
      return "data";
    case item_kind::datacenter:
      return "datacenter";
    case item_kind::storage:
      return "storage";
  }
  return "";
}

std::optional<item_kind> item_kind_named(std::string_view word) {
  // The match is exact: "Data" finds nothing. A new kind is found only once it's also in
  // all_item_kinds.
  for (item_kind kind : all_item_kinds)
    if (kind_word(kind) == word) return kind;
  return std::nullopt;
}

std::string_view kind_name(error_kind kind) {
  switch (kind) {
    case error_kind::unavailable:
      return "unavailable";
    case error_kind::conflict:
      return "conflict";
    case error_kind::limit:
      return "limit";
    case error_kind::not_found:
      return "not_found";
    case error_kind::invalid:
      return "invalid";
    case error_kind::read_only:
      return "read_only";
    case error_kind::full:
      return "full";
    case error_kind::incompatible:
      return "incompatible";
  }
  return "";
}

}  // namespace store
