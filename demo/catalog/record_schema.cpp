#include "demo/catalog/record_schema.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace catalog_demo {
namespace {

namespace json = boost::json;

enum class kind { text, int32, int64, boolean, texts, record, records };

struct field {
  std::string_view key;
  kind k;
  std::span<const field> members = {};  // of a record or of the elements of records
};

constexpr field execution_requirements[] = {{"cpus", kind::int32}, {"disk_io", kind::text},
                                            {"gpus", kind::int32}, {"parallel", kind::boolean},
                                            {"ram", kind::int32},  {"scaling_model", kind::int32}};
constexpr field repository[] = {{"credentials", kind::text}, {"url", kind::text}};
constexpr field computing[] = {{"Dinputs", kind::texts},
                               {"Doutputs", kind::texts},
                               {"ID", kind::text},
                               {"description", kind::text},
                               {"execution_requirements", kind::record, execution_requirements},
                               {"license", kind::text},
                               {"logo", kind::text},
                               {"name", kind::text},
                               {"owner", kind::text},
                               {"price", kind::int32},
                               {"repository", kind::record, repository},
                               {"short_description", kind::text},
                               {"type", kind::text}};

constexpr field data[] = {
    {"ID", kind::text},      {"description", kind::text}, {"dtype", kind::text},
    {"example", kind::text}, {"location", kind::text},    {"logo", kind::text},
    {"name", kind::text},    {"protocol", kind::texts},   {"short_description", kind::text},
    {"type", kind::text}};

constexpr field cpu[] = {{"architecture", kind::text},
                         {"cores", kind::int32},
                         {"minimum_memory", kind::int32},
                         {"platform", kind::text},
                         {"shared", kind::boolean}};
constexpr field gpu[] = {{"cuda_cores", kind::int32},
                         {"memory", kind::int32},
                         {"model", kind::text},
                         {"tensor_cores", kind::int32}};
constexpr field memory[] = {{"ecc", kind::boolean}, {"size", kind::int32}};
constexpr field datacenter[] = {
    {"ID", kind::text},         {"acronym", kind::text},       {"bookingPrice", kind::int64},
    {"cpu", kind::record, cpu}, {"description", kind::text},   {"gpu", kind::records, gpu},
    {"hosts", kind::texts},     {"logo", kind::text},          {"name", kind::text},
    {"owner", kind::text},      {"ram", kind::record, memory}, {"short_description", kind::text},
    {"type", kind::text}};

constexpr field storage[] = {{"DCacronym", kind::text},
                             {"ID", kind::text},
                             {"bookingPrice", kind::int32},
                             {"description", kind::text},
                             {"encryption", kind::boolean},
                             {"logo", kind::text},
                             {"name", kind::text},
                             {"redundancy", kind::text},
                             {"short_description", kind::text},
                             {"size", kind::int32},
                             {"throughput", kind::text},
                             {"type", kind::text}};

std::span<const field> schema_of(resource_type t) {
  switch (t) {
    case resource_type::computing:
      return computing;
    case resource_type::data:
      return data;
    case resource_type::datacenter:
      return datacenter;
    case resource_type::storage:
      return storage;
  }
  return {};
}

bool fits(const json::value& v, std::int64_t lo, std::int64_t hi) {
  return v.is_int64() && v.get_int64() >= lo && v.get_int64() <= hi;
}

bool check_object(const json::object& object, std::span<const field> fields,
                  const std::string& where, std::string& error);

bool check_value(const json::value& v, const field& f, const std::string& where,
                 std::string& error) {
  auto fail = [&](std::string_view expected) {
    error = where + ": expected " + std::string(expected);
    return false;
  };
  switch (f.k) {
    case kind::text:
      return v.is_string() || fail("a string");
    case kind::int32:
      return fits(v, std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max()) ||
             fail("a 32-bit integer");
    case kind::int64:
      return v.is_int64() || fail("a 64-bit integer");
    case kind::boolean:
      return v.is_bool() || fail("true or false");
    case kind::texts:
      if (!v.is_array()) return fail("a list of strings");
      for (const auto& e : v.get_array()) {
        if (!e.is_string()) return fail("a list of strings");
      }
      return true;
    case kind::record:
      return v.is_object() ? check_object(v.get_object(), f.members, where, error)
                           : fail("an object");
    case kind::records:
      if (!v.is_array()) return fail("a list of objects");
      for (std::size_t i = 0; i < v.get_array().size(); ++i) {
        const auto& e = v.get_array()[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!e.is_object()) {
          error = at + ": expected an object";
          return false;
        }
        if (!check_object(e.get_object(), f.members, at, error)) return false;
      }
      return true;
  }
  return false;
}

bool check_object(const json::object& object, std::span<const field> fields,
                  const std::string& where, std::string& error) {
  for (const auto& member : object) {
    std::string at =
        where.empty() ? std::string(member.key()) : where + "." + std::string(member.key());
    const field* f = nullptr;
    for (const auto& candidate : fields) {
      if (candidate.key == member.key()) f = &candidate;
    }
    if (f == nullptr) {
      error = at + ": not a member of this record";
      return false;
    }
    if (!check_value(member.value(), *f, at, error)) return false;
  }
  return true;
}

}  // namespace

bool check_record(resource_type type, const boost::json::object& record, std::string& error) {
  return check_object(record, schema_of(type), "", error);
}

}  // namespace catalog_demo
