/*
 * Checks how settings are read from app.conf: which file is used, what the keys turn into and
 * which text is refused. load_settings is reached two ways: given only an error string it looks
 * for conf/app.conf in the working directory and then beside the executable, given a path it reads
 * that file. A failed load returns an empty result and leaves its reason in the string. The
 * working directory, the executable's directory and the environment are shared by the whole
 * process, so a test that changes one puts it back even when an assertion ends it early.
 */
#include <gtest/gtest.h>

#include "platform/web/application.hpp"
#include "platform/web/settings_table.hpp"
#include "temp_dir.hpp"

namespace {

using platform::web::load_settings;

TEST(Settings, DefaultsWithoutAFile) {
  temp_dir root;
  auto cwd = std::filesystem::current_path();
  // An empty working directory keeps a conf/app.conf of the directory the tests were started in
  // out of the result. The directory beside the executable must have none either, since it is
  // searched next.
  std::filesystem::current_path(root.path);
  std::string error;
  auto s = load_settings(error);
  // Restored before the first ASSERT, because a failed ASSERT returns from the test and would
  // leave later tests in a directory that root then removes.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->server.address, "0.0.0.0");
  EXPECT_EQ(s->server.port, 8080);
  EXPECT_EQ(s->run_mode, "prod");
  EXPECT_EQ(s->view_path, "views");
  ASSERT_EQ(s->static_mappings.size(), 1u);
  EXPECT_EQ(s->static_mappings[0].url_prefix, "/static");
  EXPECT_EQ(s->session.max_idle, std::chrono::seconds(3600));
  EXPECT_EQ(s->session.max_lifetime, std::chrono::hours(12));
  EXPECT_EQ(s->session.sweep_interval, std::chrono::seconds(3600));
  EXPECT_FALSE(s->sessions_on);
  EXPECT_FALSE(s->directory_listings);
}

TEST(Settings, ReadsConfAppConfFromTheWorkingDirectory) {
  temp_dir root;
  // Nearly every value differs from its default, so a key that was read but not stored shows up
  // below.
  root.write("conf/app.conf",
             "address = 127.0.0.1\nport = 9090\nthreads = 3\nrunmode = dev\nheader_timeout = 5\n"
             "idle_timeout = 30\nwrite_timeout = 12\nsession_name = sid\nsession_secure = "
             "true\nsession_max = 50\n"
             "max_idle_sessions_seconds = 600\nmax_session_lifetime_seconds = 7200\n"
             "directory_listings = true\nshutdown_timeout = 25\naccess_log = /var/log/zuscout.log\n"
             "trusted_proxies = 10.0.0.0/8, 127.0.0.1\nmetrics_allow = 192.0.2.0/24\n"
             "allowed_hosts = portal.example.org,  intranet\n");
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(root.path);
  std::string error;
  auto s = load_settings(error);
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->server.address, "127.0.0.1");
  EXPECT_EQ(s->server.port, 9090);
  EXPECT_EQ(s->server.threads, 3u);
  EXPECT_EQ(s->run_mode, "dev");
  EXPECT_EQ(s->server.header_timeout, std::chrono::seconds(5));
  EXPECT_EQ(s->server.idle_timeout, std::chrono::seconds(30));
  EXPECT_EQ(s->server.write_timeout, std::chrono::seconds(12));
  EXPECT_EQ(s->session.cookie_name, "sid");
  EXPECT_TRUE(s->session.secure_cookie);
  EXPECT_EQ(s->session.max_sessions, 50u);
  EXPECT_EQ(s->session.max_idle, std::chrono::seconds(600));
  EXPECT_TRUE(s->directory_listings);
  EXPECT_EQ(s->session.max_lifetime, std::chrono::seconds(7200));
  EXPECT_EQ(s->shutdown_timeout, std::chrono::seconds(25));
  EXPECT_EQ(s->access_log, "/var/log/zuscout.log");
  EXPECT_EQ(s->trusted_proxies.size(), 2u);
  // The list is split at commas and the blanks around an entry are dropped, here two before
  // "intranet".
  EXPECT_EQ(s->allowed_hosts, (std::vector<std::string>{"portal.example.org", "intranet"}));
  EXPECT_TRUE(
      platform::ops::contains(s->trusted_proxies, boost::asio::ip::make_address("10.9.8.7")));
  EXPECT_TRUE(
      platform::ops::contains(s->metrics_allow, boost::asio::ip::make_address("192.0.2.44")));
  // The two address lists are separate: a trusted proxy does not thereby get access to the
  // metrics.
  EXPECT_FALSE(
      platform::ops::contains(s->metrics_allow, boost::asio::ip::make_address("10.9.8.7")));
}

TEST(Settings, OperationsDefaults) {
  // No file is read here, so these are the values the struct itself starts with.
  const platform::web::settings s;
  EXPECT_EQ(s.shutdown_timeout, std::chrono::seconds(10));
  EXPECT_EQ(s.server.write_timeout, std::chrono::seconds(30));
  EXPECT_EQ(s.access_log, "off");
  EXPECT_TRUE(s.trusted_proxies.empty());
  EXPECT_TRUE(s.metrics_allow.empty());
}

TEST(Settings, FallsBackToTheFileBesideTheExecutable) {
  // On Linux this link names the running test binary, whatever the working directory is.
  auto exe_dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  auto conf_dir = exe_dir / "conf";
  // Checked before cleanup exists, so a conf directory this test did not make is reported and not
  // deleted.
  ASSERT_FALSE(std::filesystem::exists(conf_dir)) << "left over: " << conf_dir;
  // The destructor removes the directory on every way out of the test, including a failed ASSERT.
  // A file left here would change the result of DefaultsWithoutAFile.
  struct remove_after {
    std::filesystem::path p;
    ~remove_after() { std::filesystem::remove_all(p); }
  } cleanup{conf_dir};
  std::filesystem::create_directories(conf_dir);
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // load_settings looks for it.
  std::ofstream(conf_dir / "app.conf") << "port = 9191\n";

  temp_dir root;  // a working directory without conf/
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(root.path);
  std::string error;
  auto beside = load_settings(error);
  root.write("conf/app.conf", "port = 9292\n");
  // Same working directory, but it now has its own conf/app.conf, which wins over the one beside
  // the executable. The two port numbers tell which file was read.
  auto local = load_settings(error);
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(beside && local) << error;
  EXPECT_EQ(beside->server.port, 9191);
  EXPECT_EQ(local->server.port, 9292);
}

TEST(Settings, BadValuesAreErrors) {
  // Each line is the only one in its file, so the error can come from nothing else. Several values
  // sit just past an edge: 65536 is one more than a 16-bit port holds, and /40 is longer than the
  // 32 bits of an IPv4 address. The session_key_prefix lines show that the prefix is checked even
  // when no Redis store is chosen.
  const char* bad[] = {
      "port = 65536",
      "port = -1",
      "port = 80x",
      "port =",
      "threads = many",
      "runmode = fast",
      "header_timeout = 0",
      "idle_timeout = 1.5",
      "write_timeout = 0",
      "allowed_hosts = portal.example.org:8080",
      "allowed_hosts = *.example.org",
      "write_timeout = 86401",
      "session_name = a;b",
      "session_name =",
      "session_secure = yes",
      "directory_listings = on",
      "session_max = 0",
      "max_idle_sessions_seconds = 0",
      "max_session_lifetime_seconds = 31536001",
      "session_store = files",
      "session_store = redis://",
      "session_store = redis://127.0.0.1:0",
      "session_store = redis://127.0.0.1/db1",
      "session_store = redis://:secret@127.0.0.1",
      "session_store = redis://[::1",
      "session_key_prefix = a b",
      "session_key_prefix =",
      "session_store_timeout_ms = 0",
      "shutdown_timeout = 3601",
      "shutdown_timeout = soon",
      "access_log =",
      "trusted_proxies = proxy.example",
      "metrics_allow = 10.0.0.0/40",
      "[broken",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    temp_dir root;
    auto file = root.write("app.conf", std::string(line) + "\n");
    std::string error;
    EXPECT_FALSE(load_settings(file, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Settings, UnknownKeysAreErrorsNamingTheNearestKnownOne) {
  struct row {
    const char* conf;
    const char* message;
  };
  // Keys are case sensitive, so "Port" is unknown although "port" on the line before is fine. A
  // key under a section header is looked up with the section in front, "server.port", and no such
  // key exists. "appname" shows that a suggestion is made even when the nearest key is not very
  // near.
  const row rows[] = {
      {"sesion_name = sid\n", R"(unknown setting "sesion_name"; did you mean "session_name"?)"},
      {"port = 80\nPort = 81\n", R"(unknown setting "Port"; did you mean "port"?)"},
      {"appname = zuscout\n", R"(unknown setting "appname"; did you mean "address"?)"},
      {"[server]\nport = 80\n", R"(unknown setting "server.port"; did you mean "port"?)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.conf);
    temp_dir root;
    auto file = root.write("app.conf", r.conf);
    std::string error;
    EXPECT_FALSE(load_settings(file, error));
    // The whole message is compared, so changing its wording or the file name in front of it
    // breaks this test.
    EXPECT_EQ(error, file.string() + ": " + r.message);
  }
}

// Every key of the table written at the default it documents reads as no file at all.
TEST(Settings, TheDocumentedDefaultsAreTheDefaults) {
  // Builds a file from the settings table itself, one "name = default" line per row, so a row
  // added later is covered without a change here. Its default text must parse, or the load below
  // fails. session_store comes from the argument because the Redis rows have an effect only with a
  // Redis store.
  auto every_default = [](const std::string& store) {
    std::string conf;
    for (const auto& row : platform::web::settings_table().texts())
      conf += row.name + " = " + (row.name == "session_store" ? store : row.fallback) + "\n";
    return conf;
  };
  temp_dir root;
  auto file = root.write("app.conf", every_default("memory"));
  std::string error;
  auto s = load_settings(file, error);
  ASSERT_TRUE(s) << error;
  // The reference is a settings object no file has touched. Fields are compared one by one, so a
  // new setting needs its own line here for its documented default to be checked.
  const platform::web::settings d;
  EXPECT_EQ(s->server.address, d.server.address);
  EXPECT_EQ(s->server.port, d.server.port);
  EXPECT_EQ(s->server.threads, d.server.threads);
  EXPECT_EQ(s->run_mode, d.run_mode);
  EXPECT_EQ(s->server.header_timeout, d.server.header_timeout);
  EXPECT_EQ(s->server.idle_timeout, d.server.idle_timeout);
  EXPECT_EQ(s->session.cookie_name, d.session.cookie_name);
  EXPECT_EQ(s->session.secure_cookie, d.session.secure_cookie);
  EXPECT_EQ(s->session.max_sessions, d.session.max_sessions);
  EXPECT_EQ(s->session.max_idle, d.session.max_idle);
  EXPECT_EQ(s->session.max_lifetime, d.session.max_lifetime);
  EXPECT_EQ(s->directory_listings, d.directory_listings);
  EXPECT_FALSE(s->redis_sessions) << "session_store = memory";
  EXPECT_EQ(s->shutdown_timeout, d.shutdown_timeout);
  EXPECT_EQ(s->access_log, d.access_log);
  EXPECT_TRUE(s->trusted_proxies.empty());
  EXPECT_TRUE(s->metrics_allow.empty());
  // The Redis rows count once session_store names Redis.
  auto redis = root.write("redis.conf", every_default("redis://127.0.0.1"));
  s = load_settings(redis, error);
  ASSERT_TRUE(s && s->redis_sessions) << error;
  const platform::web::redis_session_options r;
  EXPECT_EQ(s->redis_sessions->key_prefix, r.key_prefix);
  // The table has one timeout key for Redis, session_store_timeout_ms, which sets both of these,
  // so its documented default has to equal both.
  EXPECT_EQ(s->redis_sessions->client.connect_timeout, r.client.connect_timeout);
  EXPECT_EQ(s->redis_sessions->client.answer_timeout, r.client.answer_timeout);
}

TEST(Settings, SessionStore) {
  // The fields after redis are compared only when it is true; the other rows fill them with
  // placeholders.
  struct expected {
    const char* conf;
    bool redis;
    std::string host;
    unsigned short port;
    unsigned db;
    std::string prefix;
  };
  const expected cases[] = {
      {"", false, "", 0, 0, ""},
      {"session_store = memory\n", false, "", 0, 0, ""},
      {"session_key_prefix = ignored:\n", false, "", 0, 0, ""},
      {"session_store = redis://127.0.0.1\n", true, "127.0.0.1", 6379, 0, "zuscout:session:"},
      {"session_store = redis://cache.internal:6380/2\n", true, "cache.internal", 6380, 2,
       "zuscout:session:"},
      {"session_key_prefix = portal-a:\nsession_store = redis://[::1]:7000/\n", true, "::1",
       7000, 0, "portal-a:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf);
    temp_dir root;
    auto file = root.write("app.conf", c.conf);
    std::string error;
    auto s = load_settings(file, error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->redis_sessions.has_value(), c.redis);
    if (!c.redis) continue;
    const auto& r = *s->redis_sessions;
    EXPECT_EQ(r.client.where.host, c.host);
    EXPECT_EQ(r.client.where.port, c.port);
    EXPECT_EQ(r.client.where.db, c.db);
    EXPECT_EQ(r.key_prefix, c.prefix);
    // Holds only while the password variable is unset in the environment the tests run in.
    EXPECT_EQ(r.client.password, "") << "none in the environment";
  }
}

TEST(Settings, RedisTimeoutsAndPasswordFromTheEnvironment) {
  temp_dir root;
  auto file = root.write("app.conf",
                         "session_store = redis://127.0.0.1\nsession_store_timeout_ms = 250\n");
  setenv(platform::web::redis_password_variable, "s3cret word", 1);
  std::string error;
  auto s = load_settings(file, error);
  // Unset before the ASSERT, since the variable would otherwise stay set for later tests in this
  // process, among them SessionStore, which expects an empty password.
  unsetenv(platform::web::redis_password_variable);
  ASSERT_TRUE(s && s->redis_sessions) << error;
  // The value arrives whole, blank included. A password inside the session_store URL is refused,
  // as BadValuesAreErrors shows.
  EXPECT_EQ(s->redis_sessions->client.password, "s3cret word");
  EXPECT_EQ(s->redis_sessions->client.connect_timeout, std::chrono::milliseconds(250));
  EXPECT_EQ(s->redis_sessions->client.answer_timeout, std::chrono::milliseconds(250));
}

}  // namespace
