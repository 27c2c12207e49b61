// A connection to an SQLite database file in WAL mode: readers go on while one writer writes.
#pragma once

#include <filesystem>
#include <memory>

#include "store/connection.hpp"

namespace store {

// Opens (creating when missing) the database file; throws failure when it cannot.
std::unique_ptr<connection> open_sqlite(const std::filesystem::path& file);

}  // namespace store
