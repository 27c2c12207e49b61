/*
 * Turns conf/app.conf into a settings value: the file is located, read as INI values, then passed
 * through settings_table into a scratch settings_file whose contents are moved out at the end.
 */
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/conf/ini.hpp"
#include "platform/web/application.hpp"
#include "platform/web/settings_table.hpp"

namespace platform::web {

namespace {

namespace fs = std::filesystem;

// conf/app.conf under the working directory, else beside the executable.
std::optional<fs::path> find_conf_file() {
  std::error_code ec;
  fs::path local = fs::path("conf") / "app.conf";
  if (fs::exists(local, ec)) return local;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  fs::path beside = exe.parent_path() / "conf" / "app.conf";
  if (fs::exists(beside, ec)) return beside;
  return std::nullopt;
}

}  // namespace

std::optional<settings> load_settings(std::string& error) {
  auto file = find_conf_file();
  // A missing file is no failure: the defaults are returned and error is left untouched.
  if (!file) return settings{};
  return load_settings(*file, error);
}

std::optional<settings> load_settings(const std::filesystem::path& file, std::string& error) {
  auto values = conf::read_ini_file(file, error);
  if (!values) return std::nullopt;
  settings_file read;
  if (!settings_table().read(*values, read, error)) {
    error = file.string() + ": " + error;
    return std::nullopt;
  }
  // With memory sessions the Redis options are dropped along with read, and the password variable
  // is not looked at.
  if (read.redis_chosen) {
    if (const char* password = std::getenv(redis_password_variable))
      read.redis.client.password = password;
    read.values.redis_sessions = std::move(read.redis);
  }
  return std::move(read.values);
}

}  // namespace platform::web
