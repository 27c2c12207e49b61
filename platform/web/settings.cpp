#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/conf/ini.hpp"
#include "platform/web/application.hpp"
#include "platform/web/host_names.hpp"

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

// The Redis settings, kept aside while the file is read: they count only with a redis:// store,
// whatever their order.
struct redis_choice {
  bool chosen = false;
  redis_session_options options;
};

// A key prefix of printable characters without spaces.
bool is_key_prefix(const std::string& value) {
  if (value.empty() || value.size() > 100) return false;
  for (char c : value) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// Applies one key; false with an error text for a value it cannot take. Unknown keys are ignored.
bool apply(settings& s, redis_choice& redis, const std::string& key, const std::string& value,
           std::string& error) {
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
  } else if (key == "header_timeout" || key == "idle_timeout" || key == "write_timeout") {
    if (!parse_number<unsigned long long>(value, 1, day, n)) return bad("seconds, 1-86400");
    auto& target = key == "header_timeout" ? s.server.header_timeout
                   : key == "idle_timeout" ? s.server.idle_timeout
                                           : s.server.write_timeout;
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
  } else if (key == "allowed_hosts") {
    std::vector<std::string> names;
    for (std::string_view rest = value; !rest.empty();) {
      const auto end = std::min(rest.find_first_of(", "), rest.size());
      if (const auto name = rest.substr(0, end); !name.empty()) {
        if (!is_host_name(name))
          return bad("host names such as portal.example.org, apart by commas");
        names.emplace_back(name);
      }
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    s.allowed_hosts.insert(s.allowed_hosts.end(), names.begin(), names.end());
  } else if (key == "max_idle_sessions_seconds" || key == "max_session_lifetime_seconds") {
    if (!parse_number<unsigned long long>(value, 1, 365 * day, n))
      return bad("seconds, 1-31536000");
    auto& target = key == "max_idle_sessions_seconds" ? s.session.max_idle : s.session.max_lifetime;
    target = std::chrono::seconds(n);
  } else if (key == "session_store") {
    redis.chosen = value != "memory";
    if (!redis.chosen) return true;
    std::string why;
    auto where = redis::parse_address(value, why);
    if (!where) return bad("memory or redis://host[:port][/db] (" + why + ")");
    redis.options.client.where = std::move(*where);
  } else if (key == "session_key_prefix") {
    if (!is_key_prefix(value)) return bad("1-100 printable characters without spaces");
    redis.options.key_prefix = value;
  } else if (key == "session_store_timeout_ms") {
    if (!parse_number<unsigned long long>(value, 1, 60000, n)) return bad("milliseconds, 1-60000");
    redis.options.client.connect_timeout = redis.options.client.answer_timeout =
        std::chrono::milliseconds(n);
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
  redis_choice redis;
  for (const auto& [key, value] : *values) {
    if (!apply(s, redis, key, value, error)) {
      error = file.string() + ": " + error;
      return std::nullopt;
    }
  }
  if (redis.chosen) {
    if (const char* password = std::getenv(redis_password_variable))
      redis.options.client.password = password;
    s.redis_sessions = std::move(redis.options);
  }
  return s;
}

}  // namespace platform::web
