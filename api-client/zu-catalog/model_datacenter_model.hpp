// A datacenter resource. Its booking price is 64 bits wide (32 in storage records).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api-client/zu-catalog/model_datacenter_cpu_model.hpp"
#include "api-client/zu-catalog/model_datacenter_gpu_model.hpp"
#include "api-client/zu-catalog/model_datacenter_memory_model.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Nested records are held by value, so copying a datacenter copies its processors, memory and
// lists as well. Cpu and Ram are optional and can be absent, while Gpu expresses absence as an
// empty list.
struct ModelsDatacenterModel {
  std::string ID;
  std::string Acronym;
  // Code that moves a price from here to a storage record must check the range first: 3000000000
  // fits in this member but exceeds 2147483647, the largest 32-bit value.
  std::int64_t BookingPrice = 0;
  std::optional<ModelsDatacenterCpuModel> Cpu;
  std::string Description;
  std::vector<ModelsDatacenterGpuModel> Gpu;
  std::vector<std::string> Hosts;
  std::string Logo;
  std::string Name;
  std::string Owner;
  std::optional<ModelsDatacenterMemoryModel> Ram;
  std::string ShortDescription;
  std::string Type_;
};

// The member pointers carry the types, so BookingPrice is described here as a 64-bit number with
// no separate note of its width. Changing a member's type therefore changes the table's type too.
constexpr auto record_fields(const ModelsDatacenterModel*) {
  using T = ModelsDatacenterModel;
  // ID alone is marked Written::always.
  return std::tuple{
      field("ID", &T::ID, "ID", Written::always),
      field("acronym", &T::Acronym, "Acronym", Written::if_set),
      field("bookingPrice", &T::BookingPrice, "BookingPrice", Written::if_set),
      field("cpu", &T::Cpu, "Cpu", Written::if_set),
      field("description", &T::Description, "Description", Written::if_set),
      field("gpu", &T::Gpu, "Gpu", Written::if_set),
      field("hosts", &T::Hosts, "Hosts", Written::if_set),
      field("logo", &T::Logo, "Logo", Written::if_set),
      field("name", &T::Name, "Name", Written::if_set),
      field("owner", &T::Owner, "Owner", Written::if_set),
      field("ram", &T::Ram, "Ram", Written::if_set),
      field("short_description", &T::ShortDescription, "ShortDescription", Written::if_set),
      field("type", &T::Type_, "Type_", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsDatacenterModel*) {
  return "swagger.ModelsDatacenterModel";
}

}  // namespace swagger
