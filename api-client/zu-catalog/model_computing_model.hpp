// A computing (processing) resource.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api-client/zu-catalog/model_execution_requirements_model.hpp"
#include "api-client/zu-catalog/model_repository_model.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Strings and lists start empty and Price starts at 0, so a default-built record cannot tell
// "never given" from "given as empty or zero" for them. The two optional members can: a nested
// record that is absent differs from one that is present with default contents.
struct ModelsComputingModel {
  std::vector<std::string> Dinputs;
  std::vector<std::string> Doutputs;
  std::string ID;
  std::string Description;
  std::optional<ModelsExecutionRequirementsModel> ExecutionRequirements;
  std::string License;
  std::string Logo;
  std::string Name;
  std::string Owner;
  std::int32_t Price = 0;
  std::optional<ModelsRepositoryModel> Repository;
  std::string ShortDescription;
  std::string Type_;
};

// The parameter has no name and its value is never read; its type alone picks the overload, so a
// null pointer of the right type is enough to get the table. A member added to the struct stays
// unknown to code that walks this table until it has an entry here.
constexpr auto record_fields(const ModelsComputingModel*) {
  using T = ModelsComputingModel;
  // ID is the one entry marked Written::always. Entries stand in byte order of their first text,
  // which puts capitals before lower case.
  return std::tuple{
      field("Dinputs", &T::Dinputs, "Dinputs", Written::if_set),
      field("Doutputs", &T::Doutputs, "Doutputs", Written::if_set),
      field("ID", &T::ID, "ID", Written::always),
      field("description", &T::Description, "Description", Written::if_set),
      field("execution_requirements", &T::ExecutionRequirements, "ExecutionRequirements",
            Written::if_set),
      field("license", &T::License, "License", Written::if_set),
      field("logo", &T::Logo, "Logo", Written::if_set),
      field("name", &T::Name, "Name", Written::if_set),
      field("owner", &T::Owner, "Owner", Written::if_set),
      field("price", &T::Price, "Price", Written::if_set),
      field("repository", &T::Repository, "Repository", Written::if_set),
      field("short_description", &T::ShortDescription, "ShortDescription", Written::if_set),
      field("type", &T::Type_, "Type_", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsComputingModel*) {
  return "swagger.ModelsComputingModel";
}

}  // namespace swagger
