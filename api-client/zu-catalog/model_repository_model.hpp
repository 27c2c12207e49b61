// Where a computing resource's code lives.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Both members are plain strings that start empty; whether a repository was given at all is
// recorded by the optional that holds this record.
struct ModelsRepositoryModel {
  std::string Credentials;
  std::string Url;
};

// Both entries are marked Written::if_set, so neither is singled out.
constexpr auto record_fields(const ModelsRepositoryModel*) {
  using T = ModelsRepositoryModel;
  return std::tuple{field("credentials", &T::Credentials, "Credentials", Written::if_set),
                    field("url", &T::Url, "Url", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsRepositoryModel*) {
  return "swagger.ModelsRepositoryModel";
}

}  // namespace swagger
