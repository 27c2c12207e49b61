// JSON decoding and encoding of wire records through their field tables.
#pragma once

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "api-client/zu-catalog/error.hpp"
#include "api-client/zu-catalog/record_kinds.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

namespace detail {

// Where a value sits in the answer ("ModelsSearchResult.computing.name"), as a chain of
// frames on the stack: the text is only made for a failure message.
struct json_path {
  const json_path* parent;
  std::string_view part;
  std::string text() const {
    return parent ? parent->text() + "." + std::string(part) : std::string(part);
  }
};

inline std::string_view json_kind(const boost::json::value& v) {
  switch (v.kind()) {
    case boost::json::kind::bool_:
      return "bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
      return "number";
    case boost::json::kind::string:
      return "string";
    case boost::json::kind::array:
      return "array";
    case boost::json::kind::object:
      return "object";
    case boost::json::kind::null:
      break;
  }
  return "null";
}

template <class T>
void json_mismatch(const boost::json::value& v, const json_path& where, failures& fails) {
  if (!fails.first.empty()) return;  // only the first failure is kept
  std::string what(json_kind(v));
  if (v.is_number()) what += " " + boost::json::serialize(v);
  fails.add("json: cannot read " + what + " into field " + where.text() + " of type " +
            type_label<T>());
}

template <class T>
void read_json(T& out, const boost::json::value& v, const json_path& where, failures& fails);

template <WireRecord T>
void read_json_record(T& out, const boost::json::object& object, const json_path& where,
                      failures& fails) {
  for (const auto& member : object) {
    const std::string_view key = member.key();
    bool matched = false;
    auto try_field = [&](const auto& f, bool exact) {
      if (matched || !(exact ? f.key == key : equal_fold(f.key, key))) return;
      matched = true;
      read_json(out.*(f.member), member.value(), json_path{&where, f.key}, fails);
    };
    for_each_field<T>([&](const auto& f) { try_field(f, true); });
    for_each_field<T>([&](const auto& f) { try_field(f, false); });
  }
}

// Null leaves the target as it is; a value of the wrong JSON type is a failure.
template <class T>
void read_json(T& out, const boost::json::value& v, const json_path& where, failures& fails) {
  if (v.is_null()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (const auto* s = v.if_string()) {
      out.assign(s->data(), s->size());
      return;
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    if (const bool* b = v.if_bool()) {
      out = *b;
      return;
    }
  } else if constexpr (std::is_integral_v<T>) {
    // Written without fraction or exponent: Boost.JSON then holds an integer, never a double.
    if (const std::int64_t* i = v.if_int64();
        i && *i >= std::numeric_limits<T>::min() && *i <= std::numeric_limits<T>::max()) {
      out = static_cast<T>(*i);
      return;
    }
  } else if constexpr (is_vector<T>::value) {
    if (const auto* array = v.if_array()) {
      out.clear();
      out.resize(array->size());
      for (std::size_t i = 0; i < array->size(); ++i) read_json(out[i], (*array)[i], where, fails);
      return;
    }
  } else if constexpr (is_optional<T>::value) {
    if (const auto* object = v.if_object()) {
      if (!out) out.emplace();
      read_json_record(*out, *object, where, fails);
      return;
    }
  } else {
    if (const auto* object = v.if_object()) {
      read_json_record(out, *object, where, fails);
      return;
    }
  }
  json_mismatch<T>(v, where, fails);
}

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
  boost::system::error_code ec;
  // The parsed tree lives only for this call: one growing arena instead of a heap block per node.
  boost::json::monotonic_resource arena;
  boost::json::value parsed = boost::json::parse(text, ec, &arena);
  if (ec) return Error("json: " + ec.message());
  detail::failures fails;
  const std::string root = detail::root_label<T>();
  detail::read_json(target, parsed, detail::json_path{nullptr, root}, fails);
  return fails.first.empty() ? Error() : Error(fails.first);
}

// The JSON form of a record or list of records, members in declared order, by Written rule.
template <class T>
boost::json::value encodeJSON(const T& value) {
  return detail::write_json(value);
}

}  // namespace swagger
