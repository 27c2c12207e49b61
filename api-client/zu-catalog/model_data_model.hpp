// A data resource.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Every member is a string or a list of strings, so a default-built record is wholly empty and an
// empty member may equally mean that no value was given.
struct ModelsDataModel {
  std::string ID;
  std::string Description;
  std::string Dtype;
  std::string Example;
  std::string Location;
  std::string Logo;
  std::string Name;
  // A list, unlike the other members, so one data resource can name several protocols or none.
  std::vector<std::string> Protocol;
  std::string ShortDescription;
  std::string Type_;
};

// Chosen by pointer type alone, without an object. The first text of an entry can differ from the
// member's name, as "short_description" does for ShortDescription.
constexpr auto record_fields(const ModelsDataModel*) {
  using T = ModelsDataModel;
  return std::tuple{
      field("ID", &T::ID, "ID", Written::always),
      field("description", &T::Description, "Description", Written::if_set),
      field("dtype", &T::Dtype, "Dtype", Written::if_set),
      field("example", &T::Example, "Example", Written::if_set),
      field("location", &T::Location, "Location", Written::if_set),
      field("logo", &T::Logo, "Logo", Written::if_set),
      field("name", &T::Name, "Name", Written::if_set),
      field("protocol", &T::Protocol, "Protocol", Written::if_set),
      field("short_description", &T::ShortDescription, "ShortDescription", Written::if_set),
      field("type", &T::Type_, "Type_", Written::if_set)};
}

// The literal is independent of the struct's name, so renaming the type leaves this text as it
// was.
constexpr std::string_view record_type_name(const ModelsDataModel*) {
  return "swagger.ModelsDataModel";
}

}  // namespace swagger
