// Template field access through a record's field table. Nested records and lists of records
// are handed out as values that share ownership of the enclosing record, so nothing is copied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/record_table.hpp"
#include "platform/tmpl/value.hpp"

namespace swagger {

namespace detail {

template <class Owner>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>&, const std::string& v) {
  return v;
}
template <class Owner>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>&, bool v) {
  return v;
}
template <class Owner>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>&, std::int32_t v) {
  return static_cast<std::int64_t>(v);
}
template <class Owner>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>&, std::int64_t v) {
  return v;
}
template <class Owner>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>&,
                                     const std::vector<std::string>& v) {
  return platform::tmpl::list(v.begin(), v.end());
}
template <class Owner, WireRecord R>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>& owner,
                                     const std::optional<R>& v) {
  if (!v) return nullptr;
  return platform::tmpl::make_record(std::shared_ptr<const R>(owner, &*v));
}
template <class Owner, WireRecord R>
platform::tmpl::value field_as_value(const std::shared_ptr<Owner>& owner, const std::vector<R>& v) {
  return platform::tmpl::make_record_list(owner, v);
}

}  // namespace detail

// Sets out to the field called `name` (its C++ name); false when T has no such field.
template <WireRecord T>
bool field_value(const std::shared_ptr<const T>& self, std::string_view name,
                 platform::tmpl::value& out) {
  bool found = false;
  for_each_field<T>([&](const auto& f) {
    if (!found && f.name == name) {
      out = detail::field_as_value(self, (*self).*(f.member));
      found = true;
    }
  });
  return found;
}

}  // namespace swagger
