// JSON decoding without a document tree: Boost.JSON's event parser stores each value straight
// into its field, guided by tables made at compile time from the records' field tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "api-client/zu-catalog/error.hpp"
#include "api-client/zu-catalog/record_kinds.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger::detail {

// The C++ types a JSON value can be read into; `ignored` takes any value and keeps nothing.
enum class json_shape : unsigned char {
  ignored,
  string,
  boolean,
  int32,
  int64,
  string_list,
  record,
  optional_record,
  record_list,
};

struct json_record;

struct json_target {
  json_shape shape = json_shape::ignored;
  const json_record* record = nullptr;  // the record of the three record shapes
};

struct json_field {
  std::string_view key;
  json_target target;
};

// What the reader needs of a record type: its fields and the handling of its containers.
struct json_record {
  std::string_view type_name;
  const json_field* fields;
  const std::size_t* offsets;  // of each field within the record
  std::size_t field_count;
  void* (*engage)(void* optional);  // the optional's record, made when absent
  void (*clear)(void* list);
  void* (*append)(void* list);  // a new empty record at the end of the list
};

template <class T>
constexpr json_target json_target_of();

template <class T, class M>
M field_member_type(const Field<T, M>&);

template <WireRecord R, std::size_t I>
using member_type_at = decltype(field_member_type(std::get<I>(field_table<R>)));

template <WireRecord R, std::size_t... I>
constexpr std::array<json_field, sizeof...(I)> make_json_fields(std::index_sequence<I...>) {
  // The reader marks the fields an object has given in one 64-bit word.
  static_assert(sizeof...(I) <= 64, "a record has at most 64 fields");
  return {json_field{std::get<I>(field_table<R>).key, json_target_of<member_type_at<R, I>>()}...};
}

// Measured once on an empty record, so that the reader reaches a field without a call.
template <WireRecord R, std::size_t... I>
std::array<std::size_t, sizeof...(I)> measure_offsets(std::index_sequence<I...>) {
  const R probe{};
  [[maybe_unused]] const char* const base = reinterpret_cast<const char*>(&probe);
  return {static_cast<std::size_t>(
      reinterpret_cast<const char*>(&(probe.*(std::get<I>(field_table<R>).member))) - base)...};
}

template <WireRecord R>
using field_indices =
    std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(field_table<R>)>>>;

template <WireRecord R>
inline constexpr auto json_fields = make_json_fields<R>(field_indices<R>{});

template <WireRecord R>
inline const auto json_offsets = measure_offsets<R>(field_indices<R>{});

template <WireRecord R>
inline constexpr json_record json_record_of{
    record_type_name(static_cast<const R*>(nullptr)),
    json_fields<R>.data(),
    json_offsets<R>.data(),
    json_fields<R>.size(),
    [](void* optional) -> void* {
      auto& o = *static_cast<std::optional<R>*>(optional);
      if (!o) o.emplace();
      return &*o;
    },
    [](void* list) { static_cast<std::vector<R>*>(list)->clear(); },
    [](void* list) -> void* { return &static_cast<std::vector<R>*>(list)->emplace_back(); },
};

template <class T>
constexpr json_target json_target_of() {
  if constexpr (std::is_same_v<T, std::string>) {
    return {json_shape::string};
  } else if constexpr (std::is_same_v<T, bool>) {
    return {json_shape::boolean};
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return {json_shape::int32};
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return {json_shape::int64};
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return {json_shape::string_list};
  } else if constexpr (is_optional<T>::value) {
    return {json_shape::optional_record, &json_record_of<typename T::value_type>};
  } else if constexpr (is_vector<T>::value) {
    return {json_shape::record_list, &json_record_of<typename T::value_type>};
  } else {
    static_assert(WireRecord<T>, "no JSON reading for this field type");
    return {json_shape::record, &json_record_of<T>};
  }
}

struct json_read_outcome {
  Error err;               // malformed text, else the first member that did not fit
  bool malformed = false;  // nothing of the text was kept
  bool repeated = false;   // an object named a field twice: read it from the tree instead
};

// Reads the text into *out as the parser delivers it. Stops with `repeated` when an object
// gives one field twice: the document tree settles those as it always has (the last value of
// a repeated key, at the place of the first; differently spelt keys in order).
json_read_outcome read_json_events(json_target root, void* out, std::string_view root_label,
                                   std::string_view text);

// Parses the whole document first, then reads its tree into *out.
json_read_outcome read_json_tree(json_target root, void* out, std::string_view root_label,
                                 std::string_view text);

}  // namespace swagger::detail
