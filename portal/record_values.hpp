// Catalog records as template values. Every record type is read through its own field table,
// by C++ field name; a nested record or list of records is handed out as a value that shares
// ownership of the enclosing record, so reading fields copies nothing. Any code that makes a
// value of a catalog record, or looks one up in a value, includes this header: the engine finds
// the field access below by argument-dependent lookup.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api-client/zu-catalog/record_table.hpp"
#include "api-client/zu-catalog/resource_record.hpp"
#include "platform/tmpl/value.hpp"

namespace swagger {

// Sets out to the field called name (its C++ name); false when T has no such field. It lives
// in the records' namespace, where the engine looks for it.
template <WireRecord T>
bool record_field(const std::shared_ptr<const T>& self, std::string_view name,
                  platform::tmpl::value& out);

}  // namespace swagger

namespace portal::detail {

using platform::tmpl::value;

template <class Owner>
value field_as_value(const std::shared_ptr<Owner>&, const std::string& v) {
  return v;
}
template <class Owner>
value field_as_value(const std::shared_ptr<Owner>&, bool v) {
  return v;
}
template <class Owner>
value field_as_value(const std::shared_ptr<Owner>&, std::int32_t v) {
  return static_cast<std::int64_t>(v);
}
template <class Owner>
value field_as_value(const std::shared_ptr<Owner>&, std::int64_t v) {
  return v;
}
template <class Owner>
value field_as_value(const std::shared_ptr<Owner>&, const std::vector<std::string>& v) {
  return platform::tmpl::list(v.begin(), v.end());
}
template <class Owner, swagger::WireRecord R>
value field_as_value(const std::shared_ptr<Owner>& owner, const std::optional<R>& v) {
  if (!v) return nullptr;
  return platform::tmpl::make_record(std::shared_ptr<const R>(owner, &*v));
}
template <class Owner, swagger::WireRecord R>
value field_as_value(const std::shared_ptr<Owner>& owner, const std::vector<R>& v) {
  return platform::tmpl::make_record_list(owner, v);
}

}  // namespace portal::detail

namespace swagger {

template <WireRecord T>
bool record_field(const std::shared_ptr<const T>& self, std::string_view name,
                  platform::tmpl::value& out) {
  bool found = false;
  for_each_field<T>([&](const auto& f) {
    if (!found && f.name == name) {
      out = portal::detail::field_as_value(self, (*self).*(f.member));
      found = true;
    }
  });
  return found;
}

}  // namespace swagger

namespace portal {

// A record as a value that keeps its own type, so template functions recognise it.
template <swagger::WireRecord T>
platform::tmpl::value RecordValue(std::shared_ptr<const T> record) {
  return platform::tmpl::make_record(std::move(record));
}
template <swagger::WireRecord T>
platform::tmpl::value RecordValue(T record) {
  return platform::tmpl::make_record(std::move(record));
}
// The record of whichever kind it holds, in that kind's own type.
inline platform::tmpl::value RecordValue(swagger::ResourceRecord record) {
  return std::visit([](auto& r) { return RecordValue(std::move(r)); }, record);
}

// The records of each of parts in turn as one list, each sharing owner, which keeps them alive.
template <class Owner, swagger::WireRecord... T>
platform::tmpl::value RecordList(const std::shared_ptr<Owner>& owner,
                                 const std::vector<T>&... parts) {
  return platform::tmpl::make_record_list(owner, parts...);
}

}  // namespace portal
