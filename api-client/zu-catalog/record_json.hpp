// JSON decoding and encoding of wire records through their field tables.
#pragma once

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "api-client/zu-catalog/error.hpp"
#include "api-client/zu-catalog/record_json_read.hpp"
#include "api-client/zu-catalog/record_kinds.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

namespace detail {

template <class T>
bool is_set(const T& v) {
  if constexpr (std::is_same_v<T, std::string> || is_vector<T>::value) {
    return !v.empty();
  } else if constexpr (std::is_arithmetic_v<T>) {
    return v != T{};
  } else if constexpr (is_optional<T>::value) {
    return v.has_value();
  } else {
    return true;
  }
}

template <class T>
boost::json::value write_json(const T& v);

template <WireRecord T>
boost::json::object write_json_record(const T& record) {
  boost::json::object out;
  for_each_field<T>([&](const auto& f) {
    const auto& member = record.*(f.member);
    if (f.rule == Written::always || is_set(member)) out[f.key] = write_json(member);
  });
  return out;
}

template <class T>
boost::json::value write_json(const T& v) {
  if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
    return boost::json::value(v);
  } else if constexpr (is_vector<T>::value) {
    boost::json::array out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(write_json(e));
    return out;
  } else if constexpr (is_optional<T>::value) {
    if (!v) return nullptr;
    return write_json_record(*v);
  } else {
    return write_json_record(v);
  }
}

}  // namespace detail

// Reads JSON text into a record or a list of records (fresh, empty target). Malformed text
// leaves the target untouched; members that do not fit are skipped and the first such
// failure is returned after all others are filled.
template <class T>
Error decodeJSON(T& target, std::string_view text) {
  constexpr detail::json_target root = detail::json_target_of<T>();
  const std::string label = detail::root_label<T>();
  // Filled apart from the target, which only a readable text changes.
  T read = target;
  detail::json_read_outcome outcome = detail::read_json_events(root, &read, label, text);
  if (outcome.repeated) {
    read = target;
    outcome = detail::read_json_tree(root, &read, label, text);
  }
  if (!outcome.malformed) target = std::move(read);
  return outcome.err;
}

// The JSON form of a record or list of records, members in declared order, by Written rule.
template <class T>
boost::json::value encodeJSON(const T& value) {
  return detail::write_json(value);
}

}  // namespace swagger
