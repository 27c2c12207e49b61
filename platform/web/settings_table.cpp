/*
 * Builds the table of configuration keys, each row joining a key, its default as text, its
 * documentation and a form that checks and stores the value. Plain numbers, durations, flags and
 * choices use the ready forms of conf, given a function that points at the target field. Values
 * with rules of their own get a form built here, whose function takes the target settings_file,
 * the text and a reason string, and returns false for text it refuses. The table keeps no settings
 * itself: what is read lands in the settings_file passed in.
 */
#include "platform/web/settings_table.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/conf/value_forms.hpp"
#include "platform/web/host_names.hpp"

namespace platform::web {

namespace {

using file = settings_file;
using form = conf::value_form<settings_file>;
using std::chrono::milliseconds;
using std::chrono::seconds;

// This is 86,400, so the 365-day bound of the session limits below comes to 31,536,000 seconds.
constexpr std::uint64_t seconds_per_day = 24 * 3600;

// Letters, digits, '_' and '-': a cookie name that needs no quoting.
form cookie_name_form() {
  return {"a cookie name of letters, digits, '_' and '-'", "",
          [](file& f, std::string_view text, std::string&) {
            // Starts false for empty text, which the loop alone would let through. The cast in the
            // test matters: std::isalnum is undefined for a negative char, which a byte above 127
            // can be.
            bool ok = !text.empty();
            for (char c : text)
              ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
            // Stored only once every character has passed, so refused text leaves the earlier name
            // in place.
            if (ok) f.values.session.cookie_name = std::string(text);
            return ok;
          }};
}

// Addresses and CIDR networks, separated by commas or spaces.
template <class Field>
form networks_form(Field field) {
  // The lambda copies field, because the form can be called after this function has returned.
  return {"addresses or networks such as 10.0.0.0/8", "",
          [=](file& f, std::string_view text, std::string& why) {
            auto parsed = ops::parse_networks(text, why);
            // Replaces the whole list, unlike host_names_form, which appends. When parsing fails
            // the list stays as it was.
            if (parsed) *field(f) = std::move(*parsed);
            return parsed.has_value();
          }};
}

form redis_store_form() {
  return {"memory or redis://host[:port][/db]", "",
          [](file& f, std::string_view text, std::string& why) {
            f.redis_chosen = text != "memory";
            if (!f.redis_chosen) return true;
            auto where = redis::parse_address(text, why);
            // Only the address is replaced, so the timeouts that store_timeout_form puts in the
            // same client options survive whichever key is read first.
            if (where) f.redis.client.where = std::move(*where);
            return where.has_value();
          }};
}

form key_prefix_form() {
  return {"printable characters without spaces", "1-100 characters",
          [](file& f, std::string_view text, std::string&) {
            bool ok = !text.empty() && text.size() <= 100;
            // The range runs from '!' to '~', so space, control characters and DEL fail. Bytes
            // above 127 fail too: they are negative where char is signed, and beyond '~' where it
            // is not.
            for (char c : text) ok = ok && c > ' ' && c <= '~';
            if (ok) f.redis.key_prefix = std::string(text);
            return ok;
          }};
}

form access_log_form() {
  return {"off, stdout or a file's path", "", [](file& f, std::string_view text, std::string&) {
            // "off" and "stdout" are stored as plain words, just like a path; nothing here opens
            // the file, so a path is taken as written.
            if (!text.empty()) f.values.access_log = std::string(text);
            return !text.empty();
          }};
}

// Host names, separated by commas or spaces; each adds to the names the portal answers to.
form host_names_form() {
  return {"host names such as portal.example.org", "",
          [](file& f, std::string_view text, std::string& why) {
            // For "a.org, b.org" the first pass takes "a.org" and drops it with the comma, the
            // second finds an empty name at the space and skips it, and the third takes "b.org".
            // Empty text runs no pass and is accepted.
            for (std::string_view rest = text; !rest.empty();) {
              const auto end = std::min(rest.find_first_of(", "), rest.size());
              if (const auto name = rest.substr(0, end); !name.empty()) {
                if (!is_host_name(name)) {
                  why = "\"" + std::string(name) + "\" is no host name";
                  // Names ahead of the refused one are already in allowed_hosts; load_settings
                  // discards the whole settings_file when the read fails.
                  return false;
                }
                f.values.allowed_hosts.emplace_back(name);
              }
              // Steps over the separator as well. After the last name there is none: end equals
              // the size, and removing end + 1 characters would be undefined, hence the min.
              rest.remove_prefix(std::min(end + 1, rest.size()));
            }
            return true;
          }};
}

form store_timeout_form() {
  form timeout = conf::duration<milliseconds, file>(
      "milliseconds", 1, 60000, [](file& f) { return &f.redis.client.connect_timeout; });
  // One setting for both of the client's waits.
  timeout.store = [store = timeout.store](file& f, std::string_view text, std::string& why) {
    // Calls the copy of the original function held by the capture, which fills connect_timeout;
    // that must come before the value is copied on. With "250" both waits become 250 ms, while
    // refused text leaves answer_timeout alone.
    if (!store(f, text, why)) return false;
    f.redis.client.answer_timeout = f.redis.client.connect_timeout;
    return true;
  };
  return timeout;
}

}  // namespace

// The table is built on the first call, once even if threads race to it, and lives until the
// program ends, so callers may keep the reference.
const conf::setting_table<settings_file>& settings_table() {
  // A row's default is text, apart from the bounds in its form, so a change to either needs
  // checking against the other: "8080" lies within 0 to 65535. The lower bound is 0 where zero has
  // a meaning, as for port, threads and the shutdown waits, and 1 for the connection timeouts.
  static const conf::setting_table<settings_file> table({
      {"address", "0.0.0.0", "the address to listen on; 0.0.0.0: every interface",
       conf::text<file>("an IP address or host name",
                        [](file& f) { return &f.values.server.address; })},
      {"port", "8080", "the TCP port to listen on; 0: any free one",
       conf::whole_number<file>("a port number", 0, 65535,
                                [](file& f) { return &f.values.server.port; })},
      {"threads", "0", "threads that serve requests; 0: one per core",
       conf::whole_number<file>("a thread count", 0, 1024,
                                [](file& f) { return &f.values.server.threads; })},
      {"runmode", "prod", "the run mode; accepted for compatibility, it changes nothing",
       conf::choice<file>({"prod", "dev", "test"}, [](file& f) { return &f.values.run_mode; })},
      {"header_timeout", "20", "the most a request's head may take to arrive",
       conf::duration<seconds, file>("seconds", 1, seconds_per_day,
                                     [](file& f) { return &f.values.server.header_timeout; })},
      {"idle_timeout", "75", "how long a kept-alive connection waits for its next request",
       conf::duration<seconds, file>("seconds", 1, seconds_per_day,
                                     [](file& f) { return &f.values.server.idle_timeout; })},
      {"write_timeout", "30",
       "the most a client may go without taking a byte of its answer; then it is let go",
       conf::duration<seconds, file>("seconds", 1, seconds_per_day,
                                     [](file& f) { return &f.values.server.write_timeout; })},
      {"session_name", "zuscoutsession", "the name of the session cookie", cookie_name_form()},
      {"session_secure", "false",
       "add the Secure flag to the session and pending sign-in cookies: set it behind TLS",
       conf::flag<file>([](file& f) { return &f.values.session.secure_cookie; })},
      {"session_max", "100000",
       "memory sessions kept at most of each kind: a new anonymous one replaces the longest idle "
       "anonymous one; a sign-in past it, once expired ones are gone, is refused (503)",
       conf::whole_number<file>("a session count", 1, 100000000,
                                [](file& f) { return &f.values.session.max_sessions; })},
      {"max_idle_sessions_seconds", "3600", "a session idle this long is gone at its next request",
       conf::duration<seconds, file>("seconds", 1, 365 * seconds_per_day,
                                     [](file& f) { return &f.values.session.max_idle; })},
      {"max_session_lifetime_seconds", "43200",
       "a session this old is gone at its next request, however busy",
       conf::duration<seconds, file>("seconds", 1, 365 * seconds_per_day,
                                     [](file& f) { return &f.values.session.max_lifetime; })},
      {"directory_listings", "false", "list the static directories that hold no index.html",
       conf::flag<file>([](file& f) { return &f.values.directory_listings; })},
      {"session_store", "memory",
       "where sessions live: this process's memory, or a Redis that instances naming the same one "
       "and key prefix share (its password from ZUSCOUT_REDIS_PASSWORD)",
       redis_store_form()},
      {"session_key_prefix", "zuscout:session:",
       "the start of every session key in Redis (with a redis:// session_store only)",
       key_prefix_form()},
      {"session_store_timeout_ms", "1000",
       "the most a Redis connection, and each answer, may take; also how long a thread trusts its "
       "cache while its invalidation connection is silent (with a redis:// session_store only)",
       store_timeout_form()},
      {"shutdown_delay", "0",
       "how long a shutdown (SIGTERM, SIGINT) keeps serving, /readyz answering 503, so that "
       "balancers and orchestrators stop sending requests first",
       conf::duration<seconds, file>("seconds", 0, 600,
                                     [](file& f) { return &f.values.shutdown_delay; })},
      {"shutdown_timeout", "10",
       "how long a shutdown (SIGTERM, SIGINT) then waits for the requests in flight",
       conf::duration<seconds, file>("seconds", 0, 3600,
                                     [](file& f) { return &f.values.shutdown_timeout; })},
      {"access_log", "off",
       "one line per request in the combined log format; a file is appended to and reopened on "
       "SIGHUP",
       access_log_form()},
      {"log_level", "info", "the least severe lines the log writes",
       conf::choice<file>({"debug", "info", "warning", "error"},
                          [](file& f) { return &f.values.log_level; })},
      {"log_format", "text",
       "the log's and the access log's lines: text, or one JSON object a line (UTC times) for "
       "log collectors",
       conf::choice<file>({"text", "json"}, [](file& f) { return &f.values.log_format; })},
      {"trusted_proxies", "",
       "peers whose X-Forwarded-For and X-Forwarded-Proto are believed, such as 10.0.0.0/8, "
       "127.0.0.1",
       networks_form([](file& f) { return &f.values.trusted_proxies; })},
      {"metrics_allow", "", "clients besides loopback ones that may read /metrics",
       networks_form([](file& f) { return &f.values.metrics_allow; })},
      {"allowed_hosts", "",
       "host names the portal answers to besides portal-url's, localhost and IP addresses; "
       "others get 421",
       host_names_form()},
  });
  return table;
}

}  // namespace platform::web
