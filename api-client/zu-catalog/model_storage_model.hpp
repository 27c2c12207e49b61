// A storage resource.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// The data is flat: no member is a nested record or a list. Numbers start at 0, Encryption at
// false and strings empty, so those values do not show whether anything was given.
struct ModelsStorageModel {
  std::string DCacronym;
  std::string ID;
  // Limited to 2147483647, unlike the 64-bit price of a datacenter, so the two members are not
  // interchangeable without a range check.
  std::int32_t BookingPrice = 0;
  std::string Description;
  bool Encryption = false;
  std::string Logo;
  std::string Name;
  std::string Redundancy;
  std::string ShortDescription;
  std::int32_t Size = 0;
  std::string Throughput;
  std::string Type_;
};

// Entries follow the members' order, which is also the byte order of their first texts:
// "DCacronym" and "ID" come before "bookingPrice" because capitals sort first.
constexpr auto record_fields(const ModelsStorageModel*) {
  using T = ModelsStorageModel;
  return std::tuple{
      field("DCacronym", &T::DCacronym, "DCacronym", Written::if_set),
      field("ID", &T::ID, "ID", Written::always),
      field("bookingPrice", &T::BookingPrice, "BookingPrice", Written::if_set),
      field("description", &T::Description, "Description", Written::if_set),
      field("encryption", &T::Encryption, "Encryption", Written::if_set),
      field("logo", &T::Logo, "Logo", Written::if_set),
      field("name", &T::Name, "Name", Written::if_set),
      field("redundancy", &T::Redundancy, "Redundancy", Written::if_set),
      field("short_description", &T::ShortDescription, "ShortDescription", Written::if_set),
      field("size", &T::Size, "Size", Written::if_set),
      field("throughput", &T::Throughput, "Throughput", Written::if_set),
      field("type", &T::Type_, "Type_", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsStorageModel*) {
  return "swagger.ModelsStorageModel";
}

}  // namespace swagger
