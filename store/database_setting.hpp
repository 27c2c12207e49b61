// The `database` setting: "sqlite:FILE" (a file, relative to the working directory) or
// "postgresql://user@host:port/db". A password never goes in the setting, which is logged and
// often readable by all: libpq takes it from PGPASSWORD or its password file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "store/result.hpp"

namespace store {

struct sqlite_file {
  std::filesystem::path file;
};

struct postgresql_url {
  std::string url;
};

using database_location = std::variant<sqlite_file, postgresql_url>;

inline constexpr std::string_view default_database = "sqlite:zuscout.db";

result<database_location> parse_database_setting(std::string_view value);

// "SQLite file zuscout.db", "PostgreSQL postgresql://zuscout@db:5432/zuscout": for the log.
std::string describe(const database_location& where);

}  // namespace store
