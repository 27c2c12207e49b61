// A database object identifier. Only its presence carries information.
#pragma once

#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

struct PrimitiveObjectId {};

constexpr auto record_fields(const PrimitiveObjectId*) { return std::tuple<>{}; }

constexpr std::string_view record_type_name(const PrimitiveObjectId*) {
  return "swagger.PrimitiveObjectId";
}

}  // namespace swagger
