#include "demo/catalog/record_schema.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "demo/catalog/wire_record.hpp"

namespace catalog_demo {
namespace {

namespace json = boost::json;

// Stands for a field's C++ type: one check per type the portal's records use, so a field of
// a new type does not compile here until the demo knows how to check it.
template <class M>
struct kind {};

template <class T, class M>
constexpr kind<M> kind_of(const swagger::Field<T, M>&) {
  return {};
}

bool expected(std::string_view what, const std::string& where, std::string& error) {
  error = where + ": expected " + std::string(what);
  return false;
}

template <swagger::WireRecord R>
bool check_object(const json::object& object, const std::string& where, std::string& error);

bool check_value(const json::value& v, kind<std::string>, const std::string& where,
                 std::string& error) {
  return v.is_string() || expected("a string", where, error);
}

bool check_value(const json::value& v, kind<std::int32_t>, const std::string& where,
                 std::string& error) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  return (v.is_int64() && v.get_int64() >= lo && v.get_int64() <= hi) ||
         expected("a 32-bit integer", where, error);
}

bool check_value(const json::value& v, kind<std::int64_t>, const std::string& where,
                 std::string& error) {
  return v.is_int64() || expected("a 64-bit integer", where, error);
}

bool check_value(const json::value& v, kind<bool>, const std::string& where, std::string& error) {
  return v.is_bool() || expected("true or false", where, error);
}

bool check_value(const json::value& v, kind<std::vector<std::string>>, const std::string& where,
                 std::string& error) {
  if (v.is_array()) {
    bool all_strings = true;
    for (const auto& e : v.get_array()) all_strings = all_strings && e.is_string();
    if (all_strings) return true;
  }
  return expected("a list of strings", where, error);
}

template <swagger::WireRecord R>
bool check_value(const json::value& v, kind<R>, const std::string& where, std::string& error) {
  return v.is_object() ? check_object<R>(v.get_object(), where, error)
                       : expected("an object", where, error);
}

// A nested record the resource may lack: then the key is left out.
template <swagger::WireRecord R>
bool check_value(const json::value& v, kind<std::optional<R>>, const std::string& where,
                 std::string& error) {
  return check_value(v, kind<R>{}, where, error);
}

template <swagger::WireRecord R>
bool check_value(const json::value& v, kind<std::vector<R>>, const std::string& where,
                 std::string& error) {
  if (!v.is_array()) return expected("a list of objects", where, error);
  for (std::size_t i = 0; i < v.get_array().size(); ++i) {
    if (!check_value(v.get_array()[i], kind<R>{}, where + "[" + std::to_string(i) + "]", error))
      return false;
  }
  return true;
}

// Stricter than the portal's decoder, which skips unknown keys, matches keys in any case and
// reads null as an empty field: in a hand-written file those are slips, and the demo's own
// search reads the exact keys.
template <swagger::WireRecord R>
bool check_object(const json::object& object, const std::string& where, std::string& error) {
  for (const auto& member : object) {
    const std::string at =
        where.empty() ? std::string(member.key()) : where + "." + std::string(member.key());
    std::optional<bool> fits;  // unset while no field has the key
    swagger::for_each_field<R>([&](const auto& f) {
      if (!fits && f.key == member.key()) fits = check_value(member.value(), kind_of(f), at, error);
    });
    if (!fits) {
      error = at + ": not a member of this record";
      return false;
    }
    if (!*fits) return false;
  }
  return true;
}

using record_check = bool (*)(const json::object&, const std::string&, std::string&);

template <class... R>
constexpr std::array<record_check, sizeof...(R)> record_checks(const std::tuple<R...>*) {
  return {&check_object<R>...};
}

constexpr auto checks_by_type = record_checks(static_cast<const wire_records*>(nullptr));

}  // namespace

bool check_record(resource_type type, const boost::json::object& record, std::string& error) {
  return checks_by_type[index_of(type)](record, "", error);
}

}  // namespace catalog_demo
