#include <cctype>
#include <charconv>
#include <system_error>

#include "platform/conf/ini.hpp"
#include "platform/web/application.hpp"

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

template <class T>
bool parse_number(const std::string& text, T low, T high, T& out) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

bool parse_bool(const std::string& text, bool& out) {
  if (text == "true")
    out = true;
  else if (text == "false")
    out = false;
  else
    return false;
  return true;
}

// Applies one key; false with an error text for a value it cannot take. Unknown keys are ignored.
bool apply(settings& s, const std::string& key, const std::string& value, std::string& error) {
  auto bad = [&](std::string_view expected) {
    error = key + " = \"" + value + "\": expected " + std::string(expected);
    return false;
  };
  constexpr unsigned long long day = 24 * 3600;
  unsigned long long n = 0;
  if (key == "address") {
    s.server.address = value;
  } else if (key == "port") {
    if (!parse_number<unsigned long long>(value, 0, 65535, n)) return bad("a port number 0-65535");
    s.server.port = static_cast<unsigned short>(n);
  } else if (key == "threads") {
    if (!parse_number<unsigned long long>(value, 0, 1024, n)) return bad("a thread count 0-1024");
    s.server.threads = static_cast<unsigned>(n);
  } else if (key == "runmode") {
    if (value != "prod" && value != "dev" && value != "test") return bad("prod, dev or test");
    s.run_mode = value;
  } else if (key == "header_timeout" || key == "idle_timeout") {
    if (!parse_number<unsigned long long>(value, 1, day, n)) return bad("seconds, 1-86400");
    auto& target = key == "header_timeout" ? s.server.header_timeout : s.server.idle_timeout;
    target = std::chrono::seconds(n);
  } else if (key == "session_name") {
    bool ok = !value.empty();
    for (char c : value)
      ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
    if (!ok) return bad("a cookie name of letters, digits, '_' and '-'");
    s.session.cookie_name = value;
  } else if (key == "session_secure") {
    if (!parse_bool(value, s.session.secure_cookie)) return bad("true or false");
  } else if (key == "directory_listings") {
    if (!parse_bool(value, s.directory_listings)) return bad("true or false");
  } else if (key == "session_max") {
    if (!parse_number<unsigned long long>(value, 1, 100000000, n))
      return bad("a session count 1-100000000");
    s.session.max_sessions = static_cast<std::size_t>(n);
  } else if (key == "shutdown_timeout") {
    if (!parse_number<unsigned long long>(value, 0, 3600, n)) return bad("seconds, 0-3600");
    s.shutdown_timeout = std::chrono::seconds(n);
  } else if (key == "access_log") {
    if (value.empty()) return bad("off, stdout or a file's path");
    s.access_log = value;
  } else if (key == "trusted_proxies" || key == "metrics_allow") {
    std::string why;
    auto networks = ops::parse_networks(value, why);
    if (!networks) return bad("addresses or networks such as 10.0.0.0/8 (" + why + ")");
    (key == "trusted_proxies" ? s.trusted_proxies : s.metrics_allow) = std::move(*networks);
  } else if (key == "max_idle_sessions_seconds" || key == "max_session_lifetime_seconds") {
    if (!parse_number<unsigned long long>(value, 1, 365 * day, n))
      return bad("seconds, 1-31536000");
    auto& target = key == "max_idle_sessions_seconds" ? s.session.max_idle : s.session.max_lifetime;
    target = std::chrono::seconds(n);
  }
  return true;
}

}  // namespace

std::optional<settings> load_settings(std::string& error) {
  auto file = find_conf_file();
  if (!file) return settings{};
  return load_settings(*file, error);
}

std::optional<settings> load_settings(const std::filesystem::path& file, std::string& error) {
  settings s;
  auto values = conf::read_ini_file(file, error);
  if (!values) return std::nullopt;
  for (const auto& [key, value] : *values) {
    if (!apply(s, key, value, error)) {
      error = file.string() + ": " + error;
      return std::nullopt;
    }
  }
  return s;
}

}  // namespace platform::web
