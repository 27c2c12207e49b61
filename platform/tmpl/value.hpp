// Values that templates read: null, bool, integer, float, text, list, map, or a record that
// keeps its own C++ type (so that template functions can recognise it).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace platform::tmpl {

class value;
using list = std::vector<value>;
using map = std::map<std::string, value, std::less<>>;

// A typed record. Field access goes through `record_members(const T*)`,
// `record_field(self, name, out)` and `record_field_ref(const T&, name)`, found by
// argument-dependent lookup for each record type T the application defines (see make_record).
class record {
 public:
  virtual ~record() = default;
  virtual std::type_index type() const noexcept = 0;
  virtual std::string_view type_name() const noexcept = 0;
  // False when the record has no field of that name.
  virtual bool field(std::string_view name, value& out) const = 0;
  // The field's value where the record keeps it, valid while the record lives: reading it so
  // copies nothing. Null when the record computes that field (field() gives it) or has none.
  virtual const value* field_ref(std::string_view name) const = 0;
  // Where the field lies from object() when every record of this type keeps it there (one of
  // its members), so that a reader can remember the place for the next record of the type;
  // -1 otherwise.
  virtual std::ptrdiff_t member_offset(std::string_view name) const = 0;

  // Unique per record type: telling the type costs one comparison, not a type_info one.
  const void* type_tag() const noexcept { return tag_; }
  // The C++ object the record wraps.
  const void* object() const noexcept { return object_; }

 protected:
  record(const void* tag, const void* object) : tag_(tag), object_(object) {}

 private:
  const void* tag_;
  const void* object_;
};

// The fields of a record type that keeps each as a member of type value, by name.
template <class T>
using member_table = std::span<const std::pair<std::string_view, value T::*>>;

template <class T>
class typed_record;

class value {
 public:
  using storage = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                               std::shared_ptr<const std::string>, std::shared_ptr<const list>,
                               std::shared_ptr<const map>, std::shared_ptr<const record>>;

  value() = default;
  value(std::nullptr_t) {}
  value(bool b) : v_(b) {}
  value(int i) : v_(std::int64_t{i}) {}
  value(std::int64_t i) : v_(i) {}
  // Any other integer type (std::size_t, unsigned, ...), which would otherwise be ambiguous.
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) value(I i)
      : v_(static_cast<std::int64_t>(i)) {}
  value(double d) : v_(d) {}
  value(std::string s) : v_(std::move(s)) {}
  // Text kept alive by its owner (see shared_text): reads as text, costs no copy.
  value(std::shared_ptr<const std::string> s) : v_(s ? storage(std::move(s)) : storage()) {}
  value(std::string_view s) : v_(std::string(s)) {}
  value(const char* s) : v_(std::string(s)) {}
  value(list l) : v_(std::make_shared<const list>(std::move(l))) {}
  value(map m) : v_(std::make_shared<const map>(std::move(m))) {}
  value(std::shared_ptr<const list> l) : v_(std::move(l)) {}
  value(std::shared_ptr<const map> m) : v_(std::move(m)) {}
  value(std::shared_ptr<const record> r) : v_(std::move(r)) {}

  bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  const bool* if_bool() const { return std::get_if<bool>(&v_); }
  const std::int64_t* if_int() const { return std::get_if<std::int64_t>(&v_); }
  const double* if_double() const { return std::get_if<double>(&v_); }
  // Owned and shared text alike.
  const std::string* if_string() const {
    if (auto p = std::get_if<std::string>(&v_)) return p;
    auto p = std::get_if<std::shared_ptr<const std::string>>(&v_);
    return p ? p->get() : nullptr;
  }
  const list* if_list() const {
    auto p = std::get_if<std::shared_ptr<const list>>(&v_);
    return p ? p->get() : nullptr;
  }
  const map* if_map() const {
    auto p = std::get_if<std::shared_ptr<const map>>(&v_);
    return p ? p->get() : nullptr;
  }
  const record* if_record() const {
    auto p = std::get_if<std::shared_ptr<const record>>(&v_);
    return p ? p->get() : nullptr;
  }
  // The record itself when this value holds a record of exactly type T, else null.
  template <class T>
  const T* as() const;
  // The same, shared: parts of it can then be handed out without copies.
  template <class T>
  std::shared_ptr<const T> shared_as() const;
  // The pointer that shares the record, without taking a share; null unless T.
  template <class T>
  const std::shared_ptr<const T>* if_shared() const;

  const storage& raw() const { return v_; }

 private:
  storage v_;
};

template <class T>
class typed_record final : public record {
  static constexpr bool has_members = requires(const T* t) {
    { record_members(t) } -> std::convertible_to<member_table<T>>;
  };
  // A record type whose field access is not declared where it is wrapped would read
  // differently there than elsewhere: that is refused here rather than found at run time.
  static_assert(
      has_members || requires(const T& t) { record_field_ref(t, std::string_view()); } ||
          requires(const std::shared_ptr<const T>& self, value& out) {
            record_field(self, std::string_view(), out);
          },
      "no field access for this record type is declared here");

 public:
  explicit typed_record(std::shared_ptr<const T> v) : record(&tag, v.get()), v_(std::move(v)) {}
  std::type_index type() const noexcept override { return typeid(T); }
  std::string_view type_name() const noexcept override {
    return record_type_name(static_cast<const T*>(nullptr));
  }
  // A kept field is handed out as a copy; record_field computes the others.
  bool field(std::string_view name, value& out) const override {
    if (const value* kept = field_ref(name)) {
      out = *kept;
      return true;
    }
    if constexpr (requires { record_field(v_, name, out); })
      return record_field(v_, name, out);
    else
      return false;
  }
  const value* field_ref(std::string_view name) const override {
    if constexpr (has_members) {
      auto member = find_member(name);
      return member ? &(v_.get()->*member) : nullptr;
    } else if constexpr (requires { record_field_ref(*v_, name); }) {
      return record_field_ref(*v_, name);
    } else {
      return nullptr;
    }
  }
  std::ptrdiff_t member_offset(std::string_view name) const override {
    if constexpr (has_members) {
      if (auto member = find_member(name))
        return reinterpret_cast<const char*>(&(v_.get()->*member)) -
               reinterpret_cast<const char*>(v_.get());
    }
    return -1;
  }
  const T& get() const { return *v_; }
  const std::shared_ptr<const T>& shared() const { return v_; }
  // The typed_record<T> held by r, or null.
  static const typed_record* of(const record* r) {
    return r && r->type_tag() == &tag ? static_cast<const typed_record*>(r) : nullptr;
  }

 private:
  static value T::*find_member(std::string_view name) {
    const member_table<T> members = record_members(static_cast<const T*>(nullptr));
    for (const auto& [field, member] : members)
      if (field == name) return member;
    return nullptr;
  }

  static constexpr char tag = 0;
  std::shared_ptr<const T> v_;  // may alias a part of a larger record (no copy)
};

template <class T>
const T* value::as() const {
  const typed_record<T>* r = typed_record<T>::of(if_record());
  return r ? &r->get() : nullptr;
}

template <class T>
std::shared_ptr<const T> value::shared_as() const {
  const typed_record<T>* r = typed_record<T>::of(if_record());
  return r ? r->shared() : nullptr;
}

template <class T>
const std::shared_ptr<const T>* value::if_shared() const {
  const typed_record<T>* r = typed_record<T>::of(if_record());
  return r ? &r->shared() : nullptr;
}

// Wraps a record. The record type T needs, visible by argument-dependent lookup:
//   std::string_view record_type_name(const T*);
// and one or more of
//   member_table<T> record_members(const T*);  // or, for kept values that are not members:
//   const value* record_field_ref(const T& self, std::string_view name);  // null: not kept
//   bool record_field(const std::shared_ptr<const T>& self, std::string_view name, value& out);
// the first two for the fields it keeps as values, the third for the fields it computes.
// A field holding a nested record or a list of records can hand out values that alias
// `self` (std::shared_ptr's aliasing constructor), so reading fields copies nothing.
template <class T>
value make_record(std::shared_ptr<const T> v) {
  return value(
      std::shared_ptr<const record>(std::make_shared<const typed_record<T>>(std::move(v))));
}
template <class T>
value make_record(T v) {
  return make_record(std::shared_ptr<const T>(std::make_shared<const T>(std::move(v))));
}

// The records of each of parts in turn as one list, where owner keeps parts alive. The
// entries share one block rather than taking an allocation each.
template <class Owner, class... T>
value make_record_list(const std::shared_ptr<Owner>& owner, const std::vector<T>&... parts) {
  struct block {
    std::tuple<std::vector<typed_record<T>>...> records;
  };
  auto b = std::make_shared<block>();
  list out;
  out.reserve((parts.size() + ... + 0));
  auto fill = [&](auto& records, const auto& part) {
    using R = typename std::decay_t<decltype(part)>::value_type;
    records.reserve(part.size());  // no reallocation: the entries point into it
    for (const R& r : part) {
      records.emplace_back(std::shared_ptr<const R>(owner, &r));
      out.emplace_back(std::shared_ptr<const record>(b, &records.back()));
    }
  };
  std::apply([&](auto&... records) { (fill(records, parts), ...); }, b->records);
  return value(std::move(out));
}

// Text that lives inside what owner keeps alive (a field of a record), as a value that shares
// owner instead of copying the text.
template <class T>
value shared_text(const std::shared_ptr<T>& owner, const std::string& text) {
  return value(std::shared_ptr<const std::string>(owner, &text));
}
template <class T>
value shared_text(const std::shared_ptr<T>& owner, const std::string&& text) = delete;

// Text that lives as long as the program (a constant), as a value that refers to it.
inline value static_text(const std::string& text) {
  return value(std::shared_ptr<const std::string>(std::shared_ptr<void>(), &text));
}
value static_text(const std::string&& text) = delete;  // a temporary would be gone at once

// Truthiness: false, 0, 0.0, null, empty text, empty list or map are false; records are true.
// Inline: every {{if}} and {{with}} asks, most of them of a record or a text.
inline bool truthy(const value& v) {
  static_assert(std::variant_size_v<value::storage> == 9, "every alternative has its case");
  const value::storage& s = v.raw();
  switch (s.index()) {
    case 1:
      return *std::get_if<bool>(&s);
    case 2:
      return *std::get_if<std::int64_t>(&s) != 0;
    case 3:
      return *std::get_if<double>(&s) != 0.0;
    case 4:
    case 5:
      return !v.if_string()->empty();
    case 6:
      return v.if_list() && !v.if_list()->empty();
    case 7:
      return v.if_map() && !v.if_map()->empty();
    case 8:
      return v.if_record() != nullptr;
    default:
      return false;
  }
}

}  // namespace platform::tmpl
