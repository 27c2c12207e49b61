// The web application: settings, route table, template functions, static mappings,
// sessions, and the request cycle that ties them to the HTTP server.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/server.hpp"
#include "platform/ops/networks.hpp"
#include "platform/ops/readiness.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/web/failure_page.hpp"
#include "platform/web/page_frame.hpp"
#include "platform/web/page_templates.hpp"
#include "platform/web/router.hpp"
#include "platform/web/session.hpp"
#include "platform/web/session_redis.hpp"
#include "platform/web/static_files.hpp"

namespace platform::web {

struct settings {
  http::server_options server;
  std::string run_mode = "prod";
  std::filesystem::path view_path = "views";
  std::vector<std::string> template_extensions{"tpl", "html", "gohtml"};
  // The languages pages are offered in, the default first; the templates are parsed for each.
  std::vector<std::string> languages{"en"};
  std::vector<static_mapping> static_mappings{{"/static", "static"}};
  bool directory_listings = false;  // of static directories; off unless configured
  bool sessions_on = false;
  bool favicon_mapping = false;  // /favicon.ico and /robots.txt with their fallback
  // gzip for clients that accept it: static files from a copy made once, other text answers
  // as they are made.
  bool compression = false;
  session_options session;
  // Sessions in Redis instead of this process's memory.
  std::optional<redis_session_options> redis_sessions;
  // The template failure pages render through (e.g. "error.tpl"); empty or missing: a
  // built-in page.
  std::string failure_template;
  // Header fields every answer carries unless it sets the field itself (security policies).
  std::vector<std::pair<std::string, std::string>> response_headers;
  // /healthz, /readyz, /health/dependencies and /metrics, answered before the route table.
  bool operations = false;
  // How long a shutdown (SIGTERM, SIGINT) keeps serving as usual, /readyz answering 503, while
  // balancers and orchestrators take the instance out of their lists.
  std::chrono::milliseconds shutdown_delay{0};
  // How long a shutdown then waits for the requests in flight.
  std::chrono::milliseconds shutdown_timeout{std::chrono::seconds(10)};
  std::string access_log = "off";  // off, stdout or a file's path; reopened on SIGHUP
  // The least severe log lines written: debug, info, warning or error.
  std::string log_level = "info";
  // text or json, for the log and the access log alike.
  std::string log_format = "text";
  // Peers whose X-Forwarded-For and X-Forwarded-Proto are believed.
  std::vector<ops::network> trusted_proxies;
  // Clients besides loopback ones that may read /metrics.
  std::vector<ops::network> metrics_allow;
  // The names a request's Host may give besides loopback names and addresses (host_names.hpp);
  // any other gets 421. Empty: every Host is answered.
  std::vector<std::string> allowed_hosts;
};

// Reads conf/app.conf from the working directory, else beside the executable, over the
// defaults. A file that exists but cannot be parsed: nullopt with an error text.
std::optional<settings> load_settings(std::string& error);
// The same from a given file over the defaults. Its keys are the rows of settings_table()
// (settings_table.hpp); a key of no row, or a value of the wrong form, is an error. With a
// redis:// session_store, the Redis password comes from ZUSCOUT_REDIS_PASSWORD.
std::optional<settings> load_settings(const std::filesystem::path& file, std::string& error);
// Sets the log's level and format from the settings; prepare() does it too, so call it first
// only for lines written before (those of the start-up).
void configure_log(const settings& s);

class application {
 public:
  explicit application(settings s);
  ~application();

  settings& config();
  router& routes();
  tmpl::function_table& functions();
  // The site frame's data, added to every page and failure page before it renders.
  void set_page_frame(page_frame frame);
  // What each of settings::languages adds to the template functions for its pages.
  void set_language_functions(language_functions localize);

  // Keeps the services of the application's own code for as long as the application lives,
  // after its server and routes are gone, and provides them to the routes' controllers
  // (router::provide). Call before adding the routes that need them.
  template <class S>
  S& keep_services(std::shared_ptr<S> services) {
    S& kept = *services;
    routes().provide(kept);
    services_ = std::move(services);
    return kept;
  }

  // A shared service /health/dependencies checks (settings::operations); add before serving.
  void add_dependency_check(std::string name, ops::readiness_check check);
  // Upkeep that runs on every server thread while it serves, such as reaping the idle client
  // connections that thread keeps; add before serving.
  void add_thread_upkeep(std::function<asio::awaitable<void>()> task);
  // The failures of requests under a path prefix answered by answerer instead of the failure
  // page (see failure_pages::answer_under); add before serving.
  void answer_failures_under(std::string prefix, failure_answerer answerer);

  // Prepares what serving needs (static files, sessions, templates, the access log) without
  // listening, for in-process use such as fuzzing through handle(). False when a template
  // cannot be parsed or the access log cannot be opened (logged at the error level).
  bool prepare();

  // Prepares error pages, the session store and its sweep, parses every template (a parse
  // failure: logged at the error level, returns 1), listens (a failure: logged at the
  // critical level, returns 0) and serves until SIGTERM or SIGINT, which make /readyz answer
  // 503, keep serving for shutdown_delay, then drain the server (returns 0 after; a second one
  // ends the process at once). SIGHUP reopens the access log.
  int run();

  // For tests: prepare and listen on the configured port (0 = any), serve on background
  // threads. False with the error logged when preparing or listening fails.
  bool start();
  unsigned short port() const;
  void stop();
  // The sessions the store holds now; 0 when sessions are off, before start, or when they
  // live in Redis.
  std::size_t session_count() const;
  // The session store once prepared (its check() is the readiness probe); null when sessions
  // are off.
  session_backend* sessions();

  // The request cycle itself (used by the server and by in-process tests and fuzzers).
  asio::awaitable<http::server_response> handle(http::server_request& request);
  // What the server asks of a request with a body before reading any of it: the failure page
  // that answers it from its head, or else the most body its route takes. Needs prepare().
  http::head_decision decide_before_body(const http::beast::http::request_header<>& head);

  // A static file's URL path with its content stamp, for pages (static_files::stamped); the
  // path as it is before prepare().
  std::string stamped_path(std::string_view url_path) const;

 private:
  struct impl;
  std::shared_ptr<void> services_;  // declared first, so released last
  std::unique_ptr<impl> impl_;
};

}  // namespace platform::web
