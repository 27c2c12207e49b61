/*
 * Turns the command line into a demo_options, starting from that struct's defaults and overwriting
 * what is given. Plain flags are compared directly; options with a value go through a table from
 * name to setter, which stores the value and returns false if it is unfit. The first fault ends
 * parsing with an error text, and a repeated option keeps its last value.
 */
#include "demo/catalog/options.hpp"

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>

namespace catalog_demo {
namespace {

// Accepts plain decimal digits only: from_chars takes no sign or leading space for an unsigned
// value, and the end test refuses a tail as in "80x". The caller's max must fit Int, or the cast
// would cut the number; out is untouched on failure.
template <class Int>
bool parse_number(std::string_view text, std::uint64_t min, std::uint64_t max, Int& out) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
    return false;
  out = static_cast<Int>(value);
  return true;
}

}  // namespace

// The defaults in parentheses are plain text, so a new default in demo_options has to be repeated
// here.
std::string usage() {
  return "usage: zu-catalog-demo [options]\n"
         "A stand-in for the zu-catalog service, answering its /v1 paths from a JSON data file.\n"
         "  --address ADDR         address to listen on (127.0.0.1)\n"
         "  --port N               port to listen on, 0 for any free one (49618)\n"
         "  --threads N            server threads, 0 for one per core (0)\n"
         "  --data FILE            resources, with a logos/ folder beside it "
         "(demo/catalog/data.json)\n"
         "  --workspace-file FILE  keep the workspace in this JSON file (default: memory only)\n"
         "  --token TEXT           answer 401 unless the authorization header is exactly TEXT\n"
         "  --delay-ms N           wait N milliseconds before every answer (0)\n"
         "  --public-url URL       base of the logo URLs (http://<address>:<port>)\n"
         "  --replicate N          serve N copies of every resource, IDs suffixed -2, -3, ... (1)\n"
         "  --quiet                no log line per request\n"
         "  --no-validators        search answers without an ETag, If-None-Match ignored\n"
         "  --help                 show this text";
}

std::optional<demo_options> parse_options(std::span<const std::string_view> args,
                                          std::string& error) {
  demo_options o;
  using setter = std::function<bool(std::string_view)>;
  const std::map<std::string_view, setter> with_value{
      {"--address",
       [&](std::string_view v) {
         o.address = v;
         return !v.empty();
       }},
      {"--port", [&](std::string_view v) { return parse_number(v, 0, 65535, o.port); }},
      {"--threads", [&](std::string_view v) { return parse_number(v, 0, 256, o.threads); }},
      {"--data",
       [&](std::string_view v) {
         o.data = v;
         return !v.empty();
       }},
      {"--workspace-file",
       [&](std::string_view v) {
         o.workspace_file = v;
         return !v.empty();
       }},
      {"--token",
       [&](std::string_view v) {
         o.token = v;
         return true;
       }},
      {"--delay-ms",
       [&](std::string_view v) {
         std::int64_t ms = 0;
         // The upper bound is 3,600,000 ms, one hour.
         bool ok = parse_number(v, 0, 3600 * 1000, ms);
         o.delay = std::chrono::milliseconds(ms);
         return ok;
       }},
      {"--public-url",
       [&](std::string_view v) {
         while (v.ends_with('/')) v.remove_suffix(1);
         o.public_url = v;
         return (v.starts_with("http://") && v.size() > 7) ||
                (v.starts_with("https://") && v.size() > 8);
       }},
      {"--replicate", [&](std::string_view v) { return parse_number(v, 1, 10000, o.replicate); }},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--quiet") {
      o.quiet = true;
      continue;
    }
    if (arg == "--no-validators") {
      o.validators = false;
      continue;
    }
    // Only the first '=' splits, so a value may hold more of them. Without one, substr(0, npos)
    // gives the whole argument. A flag written as "--quiet=1" also lands here and is refused as
    // unknown.
    std::size_t eq = arg.find('=');
    std::string_view name = arg.substr(0, eq);
    auto it = with_value.find(name);
    if (it == with_value.end()) {
      error = "unknown option " + std::string(name);
      return std::nullopt;
    }
    std::string_view value;
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like: "--token --quiet" sets the token to
      // "--quiet".
      value = args[++i];
    } else {
      error = "option " + std::string(name) + " needs a value";
      return std::nullopt;
    }
    if (!it->second(value)) {
      error = "bad value for " + std::string(name) + ": \"" + std::string(value) + "\"";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace catalog_demo
