// The store's tables, as a list of numbered migrations applied in order at start. The database
// keeps the number of the last one applied in schema_version.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/connection.hpp"

namespace store {

// One step from version - 1 to version. "{id}" in a statement stands for the dialect's
// self-numbered integer key.
struct migration {
  std::int64_t version;
  std::span<const std::string_view> statements;
};

// This program's migrations, oldest first.
std::span<const migration> migrations();

// The schema version of the database; 0 when it has none yet.
std::int64_t schema_version(connection& c);

// Brings the database to the last of the migrations, each step in one transaction with the
// version it reaches. Throws failure (incompatible) when the database is already newer.
void migrate(connection& c, std::span<const migration> steps = migrations());

}  // namespace store
