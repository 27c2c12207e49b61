// Compile-time kinds of field types shared by the JSON and XML codecs, and the type labels
// their error messages use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger::detail {

template <class T>
struct is_vector : std::false_type {};
template <class E>
struct is_vector<std::vector<E>> : std::true_type {};

template <class T>
struct is_optional : std::false_type {};
template <class R>
struct is_optional<std::optional<R>> : std::true_type {};

template <class T>
std::string type_label() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return "int32";
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return "int64";
  } else if constexpr (is_vector<T>::value) {
    return "[]" + type_label<typename T::value_type>();
  } else if constexpr (is_optional<T>::value) {
    return type_label<typename T::value_type>();
  } else {
    return std::string(record_type_name(static_cast<const T*>(nullptr)));
  }
}

// The record's own name (without the namespace) that starts a field path in messages.
template <class T>
std::string root_label() {
  if constexpr (is_vector<T>::value) {
    return root_label<typename T::value_type>();
  } else {
    std::string_view name = record_type_name(static_cast<const T*>(nullptr));
    return std::string(name.substr(name.find('.') + 1));
  }
}

// Decoders skip a member that does not fit its field and report the first such failure.
struct failures {
  std::string first;
  void add(std::string message) {
    if (first.empty()) first = std::move(message);
  }
};

}  // namespace swagger::detail
