/*
 * Sorts a setting into a SQLite file or a PostgreSQL URL, and words either one for the log. The
 * sqlite: prefix is tested first, so only a value without it is parsed as a URL. Each refusal is
 * returned as an invalid error, not thrown.
 */
#include "store/database_setting.hpp"

#include <boost/url/parse.hpp>

namespace store {

namespace {

store::error bad(std::string_view value, std::string_view why) {
  return {error_kind::invalid, "database = " + std::string(value) + ": " + std::string(why)};
}

}  // namespace

result<database_location> parse_database_setting(std::string_view value) {
  constexpr std::string_view sqlite_prefix = "sqlite:";
  if (value.substr(0, sqlite_prefix.size()) == sqlite_prefix) {
    std::string_view file = value.substr(sqlite_prefix.size());
    if (file.empty()) return bad(value, "sqlite: needs a file name, as in sqlite:zuscout.db");
    return database_location{sqlite_file{std::filesystem::path(file)}};
  }
  auto url = boost::urls::parse_uri(value);
  if (!url || (url->scheme() != "postgresql" && url->scheme() != "postgres"))
    return bad(value, "expected sqlite:FILE or postgresql://user@host:port/database");
  bool password_parameter = false;
  // libpq also takes a password from the query, as in ?password=x. params() gives decoded keys, so
  // a percent-encoded spelling matches too.
  for (auto parameter : url->params()) password_parameter |= parameter.key == "password";
  if (url->has_password() || password_parameter)
    // The value itself is not repeated: it holds the password.
    return bad(std::string(url->scheme()) + "://" + std::string(url->encoded_host_and_port()) +
                   std::string(url->encoded_path()),
               "the password goes in PGPASSWORD or libpq's password file, not in the setting");
  // The path includes its leading slash: none has size 0 and a bare "/" has size 1, so a name
  // starts at size 2.
  if (url->path().size() < 2)
    return bad(value, "the URL needs a database name, as in postgresql://zuscout@db:5432/zuscout");
  return database_location{postgresql_url{std::string(value)}};
}

std::string describe(const database_location& where) {
  if (auto* file = std::get_if<sqlite_file>(&where)) return "SQLite file " + file->file.string();
  return "PostgreSQL " + std::get<postgresql_url>(where).url;
}

}  // namespace store
