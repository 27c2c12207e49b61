// The demo's record checks against the portal's own decoder, field by field: the cases are
// generated from the records' field tables, so a field or kind the two see differently fails.
#include "demo/catalog/record_schema.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "api-client/zu-catalog/record_json.hpp"
#include "demo/catalog/wire_record.hpp"
#include "fixture.hpp"

namespace {

namespace json = boost::json;
using catalog_demo::check_record;
using catalog_demo::resource_type;

template <class T, class M>
std::type_identity<M> member_type(const swagger::Field<T, M>&) {
  return {};
}

// A value of the field's kind, at the edge of its range where it has one.
json::value sample(std::type_identity<std::string>) { return "text"; }
json::value sample(std::type_identity<std::int32_t>) {
  return std::numeric_limits<std::int32_t>::min();
}
json::value sample(std::type_identity<std::int64_t>) {
  return std::numeric_limits<std::int64_t>::max();
}
json::value sample(std::type_identity<bool>) { return false; }
json::value sample(std::type_identity<std::vector<std::string>>) { return json::array{"a", "b"}; }
template <swagger::WireRecord R>
json::value sample(std::type_identity<std::optional<R>>);
template <swagger::WireRecord R>
json::value sample(std::type_identity<std::vector<R>>);

// Every field given.
template <swagger::WireRecord R>
json::value sample(std::type_identity<R>) {
  json::object out;
  swagger::for_each_field<R>([&](const auto& f) { out[f.key] = sample(member_type(f)); });
  return out;
}
template <swagger::WireRecord R>
json::value sample(std::type_identity<std::optional<R>>) {
  return sample(std::type_identity<R>{});
}
template <swagger::WireRecord R>
json::value sample(std::type_identity<std::vector<R>>) {
  return json::array{sample(std::type_identity<R>{}), json::object{}};
}

// Wraps a record in the records around it, up to a whole resource record.
using enclosure = std::function<json::object(json::object)>;

// One field of a resource record's type or of the records nested in it.
struct field_case {
  std::string parent;  // the path of its record as the demo's errors write it, "" at the top
  std::string key;
  enclosure enclose;  // of its record
  json::value right;  // a value of its kind

  std::string path() const { return parent + key; }
  json::object with(std::string member_key, json::value v) const {
    json::object record;
    record[member_key] = std::move(v);
    return enclose(std::move(record));
  }
  json::object with(json::value v) const { return with(key, std::move(v)); }
};

template <swagger::WireRecord R>
void collect(const std::string& parent, const enclosure& enclose, std::vector<field_case>& out);

template <class M>
void collect_nested(std::type_identity<M>, const field_case&, std::vector<field_case>&) {}
template <swagger::WireRecord R>
void collect_nested(std::type_identity<R>, const field_case& c, std::vector<field_case>& out) {
  const enclosure in_field = [c](json::object o) { return c.with(std::move(o)); };
  collect<R>(c.path() + ".", in_field, out);
}
template <swagger::WireRecord R>
void collect_nested(std::type_identity<std::optional<R>>, const field_case& c,
                    std::vector<field_case>& out) {
  collect_nested(std::type_identity<R>{}, c, out);
}
template <swagger::WireRecord R>
void collect_nested(std::type_identity<std::vector<R>>, const field_case& c,
                    std::vector<field_case>& out) {
  const enclosure in_first_element = [c](json::object o) {
    return c.with(json::array{std::move(o)});
  };
  collect<R>(c.path() + "[0].", in_first_element, out);
}

template <swagger::WireRecord R>
void collect(const std::string& parent, const enclosure& enclose, std::vector<field_case>& out) {
  swagger::for_each_field<R>([&](const auto& f) {
    field_case c{parent, std::string(f.key), enclose, sample(member_type(f))};
    out.push_back(c);
    collect_nested(member_type(f), c, out);
  });
}

template <swagger::WireRecord R>
std::vector<field_case> cases_of() {
  std::vector<field_case> out;
  const enclosure top_level = [](json::object o) { return o; };
  collect<R>("", top_level, out);
  return out;
}

// Values of every JSON kind, numbers at both edges of each integer width.
const json::value probes = json::parse(R"([
  "text", "", 0, -2147483648, 2147483647, 2147483648, -2147483649, 9223372036854775807,
  -9223372036854775808, 9223372036854775808, 1.5, 1e3, true, false,
  [], ["a"], [1], [[]], {}, [{}], [{}, "a"]
])");

// The portal takes null as an empty field; the demo refuses it (see record_schema.cpp).
const json::value null_probes = json::parse(R"([null, [null], ["a", null], [{}, null]])");

// The portal's decoder's complaint; empty when it reads the record without one.
template <swagger::WireRecord R>
std::string portal_error(const json::object& record) {
  R decoded;
  const swagger::Error err = swagger::decodeJSON(decoded, json::serialize(record));
  return err ? err.Error() : "";
}

std::optional<std::string> demo_error(resource_type type, const json::object& record) {
  std::string error;
  if (check_record(type, record, error)) return std::nullopt;
  return error;
}

// The demo's error names the field (or something inside it) first.
bool names_field(const std::string& error, const std::string& path) {
  return error.starts_with(path) && error.size() > path.size() &&
         std::string_view(":.[").find(error[path.size()]) != std::string_view::npos;
}

std::string flip_first_case(std::string key) {
  const auto c = static_cast<unsigned char>(key[0]);
  key[0] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  return key;
}

template <swagger::WireRecord R>
void check_agreement(resource_type type) {
  const std::string type_word(catalog_demo::type_word(type));
  const std::vector<field_case> cases = cases_of<R>();
  ASSERT_FALSE(cases.empty()) << type_word;
  for (const field_case& c : cases) {
    const std::string where = type_word + " " + c.path();
    const json::object right = c.with(c.right);
    EXPECT_EQ(demo_error(type, right), std::nullopt) << where << " " << json::serialize(right);
    EXPECT_EQ(portal_error<R>(right), "") << where;

    std::size_t accepted = 0;
    std::size_t refused = 0;
    for (const json::value& probe : probes.as_array()) {
      const json::object record = c.with(probe);
      const std::string portal = portal_error<R>(record);
      const std::optional<std::string> demo = demo_error(type, record);
      EXPECT_EQ(demo.has_value(), !portal.empty())
          << where << " = " << json::serialize(probe) << "\n  demo: " << demo.value_or("accepts")
          << "\n  portal: " << (portal.empty() ? "reads it" : portal);
      if (demo) {
        EXPECT_TRUE(names_field(*demo, c.path())) << *demo;
        ++refused;
      } else {
        ++accepted;
      }
    }
    // Each field meets values both of its kind and of another.
    EXPECT_GT(accepted, 0u) << where;
    EXPECT_GT(refused, 0u) << where;

    for (const json::value& probe : null_probes.as_array()) {
      const std::optional<std::string> demo = demo_error(type, c.with(probe));
      ASSERT_TRUE(demo) << where << " = " << json::serialize(probe);
      EXPECT_TRUE(names_field(*demo, c.path())) << *demo;
    }

    const std::string misspelt = flip_first_case(c.key);
    EXPECT_EQ(demo_error(type, c.with(misspelt, c.right)),
              c.parent + misspelt + ": not a member of this record");
  }
}

// Calls f(type, std::type_identity<record>) for each resource type and the portal's record of it.
template <class F, std::size_t... I>
void for_each_resource(const F& f, std::index_sequence<I...>) {
  (f(catalog_demo::all_types[I],
     std::type_identity<std::tuple_element_t<I, catalog_demo::wire_records>>{}),
   ...);
}
template <class F>
void for_each_resource(const F& f) {
  for_each_resource(f, std::make_index_sequence<catalog_demo::all_types.size()>{});
}

TEST(record_schema_test, every_field_is_checked_as_the_portal_reads_it) {
  for_each_resource([](resource_type type, auto record) {
    check_agreement<typename decltype(record)::type>(type);
  });
}

TEST(record_schema_test, a_record_giving_every_field_passes) {
  for_each_resource([](resource_type type, auto record) {
    const json::object full = sample(record).as_object();
    EXPECT_EQ(demo_error(type, full), std::nullopt) << json::serialize(full);
    EXPECT_EQ(portal_error<typename decltype(record)::type>(full), "");
  });
}

TEST(record_schema_test, shipped_data_passes_and_reads_in_the_portal) {
  std::ifstream in(demo_test::shipped_data_file());
  std::stringstream text;
  text << in.rdbuf();
  const json::value data = json::parse(text.str());
  for_each_resource([&](resource_type type, auto record) {
    const json::array& records = data.at(catalog_demo::type_word(type)).as_array();
    EXPECT_FALSE(records.empty());
    for (const json::value& r : records) {
      EXPECT_EQ(demo_error(type, r.as_object()), std::nullopt) << json::serialize(r);
      EXPECT_EQ(portal_error<typename decltype(record)::type>(r.as_object()), "")
          << json::serialize(r);
    }
  });
}

}  // namespace
