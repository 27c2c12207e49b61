// The declarative field table that every wire record has: one row per field with its JSON key,
// member, C++ field name and JSON writing rule. JSON and XML decoding, JSON encoding and, on
// the portal's side, template field access all walk this one table.
#pragma once

#include <string_view>
#include <tuple>

namespace swagger {

enum class Written { always, if_set };

template <class T, class M>
struct Field {
  std::string_view key;  // JSON member name
  M T::*member;
  std::string_view name;  // C++ field name: XML element name and template field name
  Written rule;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member, std::string_view name,
                            Written rule) {
  return {key, member, name, rule};
}

// A wire record is a type with a table `record_fields(const T*)` found by argument-dependent
// lookup.
template <class T>
concept WireRecord = requires(const T* p) {
  record_fields(p);
};

// T's table as a compile-time constant, so walking it builds nothing at run time.
template <WireRecord T>
inline constexpr auto field_table = record_fields(static_cast<const T*>(nullptr));

// Calls f(field) for each row of T's table, in declared order.
template <WireRecord T, class F>
constexpr void for_each_field(F&& f) {
  std::apply([&](const auto&... row) { (f(row), ...); }, field_table<T>);
}

}  // namespace swagger
