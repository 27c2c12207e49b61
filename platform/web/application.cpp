/*
 * Builds the web application around an HTTP server and takes a request through it. Callers fill in
 * settings, routes and functions first; prepare() then builds the stores, templates and failure
 * pages from them, and listen() creates the server whose callbacks lead back here. The server may
 * ask decide_before_body() for a verdict on the head alone; handle() then picks the misdirection
 * page, an operations path or the request cycle, completes the header fields and records the
 * result. These steps share one impl object, which must outlive the server that calls into it.
 */
#include "platform/web/application.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <atomic>
#include <csignal>
#include <system_error>

#include "platform/log/log.hpp"
#include "platform/ops/access_log.hpp"
#include "platform/ops/forwarded.hpp"
#include "platform/ops/metrics.hpp"
#include "platform/ops/trace_context.hpp"
#include "platform/web/answer_before_body.hpp"
#include "platform/web/compression.hpp"
#include "platform/web/cookie.hpp"
#include "platform/web/failure_page.hpp"
#include "platform/web/host_names.hpp"
#include "platform/web/operations.hpp"
#include "platform/web/page_language.hpp"
#include "platform/web/request_cycle.hpp"
#include "platform/web/session_redis.hpp"

namespace platform::web {

namespace {

// A log_level setting's level; the settings table admits only these words.
log::level log_level_named(std::string_view word) {
  if (word == "debug") return log::level::debug;
  if (word == "warning") return log::level::warning;
  if (word == "error") return log::level::error;
  // Reached by "info" and by any word not matched above.
  return log::level::informational;
}

}  // namespace

void configure_log(const settings& s) {
  log::configure(log_level_named(s.log_level),
                 s.log_format == "json" ? log::line_format::json : log::line_format::text);
}

// Members are destroyed from the bottom up, so signals goes before the server whose context it
// uses, and the server before the sessions, templates and routes its callbacks reach. The members
// between server and signals, such as dependencies and access, would go before the server too;
// stop() in the application's destructor avoids that by resetting the server first.
struct application::impl {
  settings config;
  std::optional<host_names> hosts;  // made by prepare()
  router routes;
  tmpl::function_table functions;
  language_functions localize;
  // Empty until prepare() has loaded them; failures holds a pointer to the object inside, so it
  // must stay in place while failures is used.
  std::optional<page_templates> templates;
  // Null while sessions are off, which the code below tests before each use.
  std::unique_ptr<session_backend> sessions;
  std::unique_ptr<static_files> statics;
  page_frame frame;
  std::unique_ptr<failure_pages> failures;
  std::vector<std::pair<std::string, failure_answerer>> namespace_failures;
  std::unique_ptr<http::server> server;
  std::vector<ops::named_check> dependencies;
  std::vector<std::function<asio::awaitable<void>()>> thread_upkeep;
  // Set by the signal coroutine and read by operations_now() for requests that may run on another
  // server thread, hence atomic.
  std::atomic<bool> leaving{false};
  ops::access_log access;
  // The process's SIGTERM, SIGINT and SIGHUP, taken over before serving begins (run() only).
  std::optional<asio::signal_set> signals;

  // Everything before listening: static files, sessions, templates, the access log. False
  // when a template cannot be parsed or the log cannot be opened (logged at the error level).
  bool prepare() {
    configure_log(config);
    hosts.emplace(config.allowed_hosts);
    statics = std::make_unique<static_files>(
        static_options{config.static_mappings, config.directory_listings, config.favicon_mapping,
                       std::chrono::steady_clock::now, config.compression});
    if (config.sessions_on) {
      if (config.redis_sessions) {
        sessions = std::make_unique<redis_session_store>(config.session, *config.redis_sessions);
        // Removes an earlier entry of the same name, so that a repeated prepare() does not list
        // the sessions check twice. The new check looks at sessions through this when it is
        // called, not at the store of this moment.
        std::erase_if(dependencies, [](const ops::named_check& c) { return c.name == "sessions"; });
        dependencies.push_back({"sessions", [this] { return sessions->check(); }});
      } else
        sessions = std::make_unique<session_store>(config.session);
    }
    templates.emplace();
    std::string error;
    if (!templates->load(functions, config.languages, localize, config.view_path,
                         config.template_extensions, error)) {
      log::error(error);
      // Leaves no half-loaded templates behind: answer() and decide_before_body() take an empty
      // optional as having none.
      templates.reset();
      return false;
    }
    // Must follow the loading above, because the failure pages get a pointer to the templates. The
    // answerers were only collected until now, as there was no object to give them to.
    failures = std::make_unique<failure_pages>(&*templates, config.failure_template, frame);
    for (const auto& [prefix, answerer] : namespace_failures)
      failures->answer_under(prefix, answerer);
    access.set_json(config.log_format == "json");
    if (!access.open(config.access_log, error)) {
      log::error(error);
      return false;
    }
    return true;
  }

  // A snapshot, except that the dependencies are passed by pointer. leaving counts beside
  // draining() because during the shutdown delay the server is not draining yet but must already
  // report that it is going. Without a server, as after prepare() alone, the connection count is
  // 0.
  operations_state operations_now() const {
    return {&dependencies, server != nullptr, leaving || (server && server->draining()),
            sessions ? sessions->size() : 0, server ? server->open_connections() : 0};
  }

  // The answered request in the metrics and the access log.
  void record(const http::server_request& request, const ops::client_view& client,
              std::string_view route, const http::server_response& res,
              std::chrono::system_clock::time_point arrived_at,
              std::chrono::steady_clock::time_point arrived, std::string_view request_id) {
    const auto took = std::chrono::steady_clock::now() - arrived;
    const auto& head = request.head;
    // Counted before the check of the access log, so the metrics are complete even with the log
    // off.
    ops::count_request(route, head.method_string(), res.status, took);
    if (!access.on()) return;
    const std::string_view target = head.target();
    std::uint64_t bytes = 0;
    // An answer to HEAD sends no body, so its size is logged as 0 whatever the response holds.
    if (head.method() != http::beast::http::verb::head) {
      std::error_code ec;
      // A body in a file is measured on disk. On an error file_size returns the largest value of
      // its type, which the next line replaces with 0.
      bytes = res.file ? std::filesystem::file_size(*res.file, ec) : res.body_text().size();
      if (ec) bytes = 0;
    }
    // The query is cut off, so "/search?q=1" is logged as "/search"; without a "?" find gives npos
    // and substr keeps the whole target.
    access.write({client.address, head.method_string(), target.substr(0, target.find('?')),
                  head.version(), res.status, bytes, head[http::beast::http::field::referer],
                  head[http::beast::http::field::user_agent], arrived_at, took, request_id, route});
  }

  // The answer of the operations paths or of the request cycle, and the route that gave it.
  asio::awaitable<http::server_response> answer(http::server_request& request,
                                                const ops::client_view& client,
                                                const ops::trace_context& trace,
                                                std::chrono::steady_clock::time_point arrived,
                                                std::string_view& route) {
    const std::string_view target = request.head.target();
    // Empty when operations are off or the path is none of theirs; both cases go on to the request
    // cycle.
    const std::string_view operation =
        config.operations
            ? operations_path(request.head.method_string(), target.substr(0, target.find('?')))
            : std::string_view{};
    // A client that may not read /metrics is not refused here: its request falls through to the
    // request cycle like that of an ordinary path.
    if (!operation.empty() &&
        (operation != "/metrics" || metrics_allowed(client.address, config.metrics_allow))) {
      route = operation;
      const operations_state now = operations_now();
      co_return co_await operations_answer(operation, now);
    }
    // Named, not a temporary in the co_await: GCC 12 destroys such a temporary twice.
    cycle_parts parts{&routes,
                      templates ? &*templates : nullptr,
                      sessions.get(),
                      statics.get(),
                      config.server.spool_directory,
                      failures.get(),
                      &frame,
                      client.scheme,
                      &route,
                      &trace,
                      arrived};
    // parts holds the address of route, a variable of handle(), through which the cycle can name
    // the route for the metrics and the access log.
    co_return co_await handle_request(std::move(parts), request);
  }

  // SIGTERM and SIGINT drain the server; SIGHUP reopens the access log.
  asio::awaitable<void> handle_signals() {
    for (;;) {
      // One wait delivers one signal, hence the loop. as_tuple returns an error as a value instead
      // of throwing it, so a cancelled wait simply ends the coroutine.
      auto [ec, number] = co_await signals->async_wait(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return;
      if (number == SIGHUP) {
        std::string error;
        // A failed reopening is only logged; the server keeps serving.
        if (!access.reopen(error)) log::error(error);
        continue;
      }
      // A second SIGTERM or SIGINT ends the process at once.
      signals->remove(SIGTERM);
      // Once no signal_set holds a signal, Asio restores its default action, which for these two
      // is to end the process. SIGHUP stays in the set, so it does not end the process during the
      // shutdown.
      signals->remove(SIGINT);
      // Set before the delay, so that readiness turns negative while requests are still served as
      // usual.
      leaving = true;
      if (config.shutdown_delay.count() > 0) {
        log::info("http server shutting down: serving on for the shutdown delay");
        asio::steady_timer delay(server->context(), config.shutdown_delay);
        // The result is ignored: a timer cut short leads on to the drain as well.
        co_await delay.async_wait(asio::as_tuple(asio::use_awaitable));
      }
      log::info("http server shutting down: finishing the requests in flight");
      co_await server->drain(config.shutdown_timeout);
      co_return;
    }
  }

  // A Host of another site, against DNS rebinding: 421, before anything else looks at the
  // request.
  bool misdirected(const http::beast::http::request_header<>& head) const {
    // hosts is empty until prepare(), and until then no request counts as misdirected.
    return hosts && !hosts->allows(head[http::beast::http::field::host]);
  }
  static failure misdirection() {
    return {421,
            i18n::N_("Wrong address"),
            i18n::N_("This server does not answer for the address this request was sent to."),
            {}};
  }

  // The operations paths answer GET and HEAD, which the routes behind a 405 there do not know of.
  void allow_operations(std::string_view target, http::server_response& res) const {
    // Looks the path up with GET whatever the request's own method was, since the question is only
    // whether the path belongs to the operations. An Allow set by the routes is replaced.
    if (res.status == 405 && config.operations &&
        !operations_path("GET", target.substr(0, target.find('?'))).empty())
      res.headers.set(http::beast::http::field::allow, "GET, HEAD");
  }

  // The configured header fields, on an answer that does not set them itself.
  http::server_response with_response_headers(http::server_response res) const {
    for (const auto& [name, value] : config.response_headers) {
      // The answer's own value wins. Of a name configured twice only the first value is used,
      // because the second lookup finds the field just set.
      if (res.headers.find(name) == res.headers.end()) res.headers.set(name, value);
    }
    return res;
  }

  // With own_signals, the process's signals are handled from before the start is announced.
  bool listen(application& app, bool own_signals) {
    // A copy, since it is moved into the server below while config.server is still read for the
    // log lines and the spool directory.
    auto options = config.server;
    // These answers do not pass through handle(), so the configured header fields are added here.
    // failures must exist by now, which is why prepare() comes first.
    options.error_response = [this](unsigned status) {
      return with_response_headers(failures->render(status));
    };
    options.answer_before_body = [this](const http::beast::http::request_header<>& head) {
      return decide_before_body(head);
    };
    server = std::make_unique<http::server>(
        std::move(options), [&app](http::server_request& r) { return app.handle(r); });
    std::string error;
    if (!server->listen(error)) {
      log::critical("http server could not listen on " + config.server.address + ":" +
                    std::to_string(config.server.port) + ": " + error);
      // Without this, port() and operations_now() would go on as if there were a server.
      server.reset();
      return false;
    }
    // Spawned only after listening has succeeded, so a failure leaves no coroutine tied to a
    // server that is being discarded.
    if (sessions) asio::co_spawn(server->context(), sessions->upkeep(), asio::detached);
    for (const auto& task : thread_upkeep) server->spawn_on_every_thread(task);
    if (own_signals) {
      // Only run() asks for this; under start() the process's signal handling is left alone.
      signals.emplace(server->context(), SIGTERM, SIGINT, SIGHUP);
      asio::co_spawn(server->context(), handle_signals(), asio::detached);
    }
    // Logs the port the server reports, not the configured one, which may be 0 for any free port.
    log::info("http server Running on http://" + config.server.address + ":" +
              std::to_string(server->port()));
    return true;
  }

  // The failure page of a request refused from its head, in the frame of the browser's session
  // (it may show who is signed in); else the body limit of its route.
  http::head_decision decide_before_body(const http::beast::http::request_header<>& head) {
    // The Host is checked first, so a misdirected request reaches neither the routes nor the
    // static files.
    auto verdict = misdirected(head) ? head_verdict{misdirection()}
                                     : answer_before_body(routes, statics.get(), head);
    if (!verdict.refusal) return {std::nullopt, verdict.body_limit};
    std::optional<session> browser_session;
    // This function is no coroutine and cannot await a store, hence open_at_once(). Without a
    // cookie, or when no session comes back, the page is rendered without one.
    if (sessions) {
      auto id = cookie_value(head[http::beast::http::field::cookie], sessions->options().cookie_name);
      if (!id.empty()) browser_session = sessions->open_at_once(std::move(id));
    }
    const auto languages = templates ? templates->languages() : std::span<const std::string>();
    // With one language or none there is nothing to negotiate, and the default choice stands.
    const auto language =
        languages.size() > 1 ? page_language(head, languages) : i18n::language_choice{};
    const std::string_view target = head.target();
    auto res = failures->render_at(
        target.substr(0, target.find('?')), *verdict.refusal,
        {browser_session ? &*browser_session : nullptr, {}, language.index});
    add_language_vary(res.headers, language, languages.size());
    if (verdict.refusal->status == 405)
      res.headers.set(http::beast::http::field::allow, verdict.allow);
    // From here the steps match the end of handle(), so a refusal from the head carries the same
    // header fields as one made later.
    allow_operations(head.target(), res);
    if (config.compression) compress_answer(head[http::beast::http::field::accept_encoding], res);
    return {with_response_headers(std::move(res))};
  }
};

application::application(settings s) : impl_(std::make_unique<impl>()) {
  impl_->config = std::move(s);
}

// Stops the server while the rest of impl still exists. Defined in this file because unique_ptr
// can delete impl only where the type is complete.
application::~application() { stop(); }

// Gives the live settings without a lock. Some are copied at prepare() or listen(), others, such
// as response_headers, are read for each answer, so changes belong before prepare().
settings& application::config() { return impl_->config; }
router& application::routes() { return impl_->routes; }
tmpl::function_table& application::functions() { return impl_->functions; }
void application::set_page_frame(page_frame frame) { impl_->frame = std::move(frame); }
// Used when prepare() loads the templates; set later, it does not reach those already loaded.
void application::set_language_functions(language_functions localize) {
  impl_->localize = std::move(localize);
}

void application::add_thread_upkeep(std::function<asio::awaitable<void>()> task) {
  impl_->thread_upkeep.push_back(std::move(task));
}

// With Redis sessions, prepare() removes any check named "sessions" in favour of its own.
void application::add_dependency_check(std::string name, ops::readiness_check check) {
  impl_->dependencies.push_back({std::move(name), std::move(check)});
}

void application::answer_failures_under(std::string prefix, failure_answerer answerer) {
  impl_->namespace_failures.emplace_back(std::move(prefix), std::move(answerer));
}

session_backend* application::sessions() { return impl_->sessions.get(); }

std::size_t application::session_count() const {
  return impl_->sessions ? impl_->sessions->size() : 0;
}

bool application::prepare() { return impl_->prepare(); }

int application::run() {
  if (!impl_->prepare()) return 1;
  if (!impl_->listen(*this, true)) return 0;
  impl_->server->run();
  return 0;
}

bool application::start() {
  if (!impl_->prepare() || !impl_->listen(*this, false)) return false;
  impl_->server->start();
  return true;
}

asio::awaitable<http::server_response> application::handle(http::server_request& request) {
  auto& i = *impl_;
  // Two clocks: the system clock gives the time of day for the access log, the steady clock the
  // duration, which a clock adjustment must not distort.
  const auto arrived_at = std::chrono::system_clock::now();
  const auto arrived = std::chrono::steady_clock::now();
  const auto client = ops::client_of(request.head, request.remote, i.config.trusted_proxies);
  const auto trace = ops::continue_trace(request.head["traceparent"]);
  // Stays in the metrics and the log unless answer() or the request cycle names a route, so
  // misdirected requests are recorded under it too.
  std::string_view route = "unmatched";
  http::server_response res;
  // Not a co_await inside a conditional expression: GCC 12 destroys its temporary twice.
  if (i.misdirected(request.head))
    res = i.failures->render(impl::misdirection(), nullptr);
  else
    res = co_await i.answer(request, client, trace, arrived, route);
  i.allow_operations(request.head.target(), res);
  if (i.config.compression)
    compress_answer(request.head[http::beast::http::field::accept_encoding], res);
  // After compression, so that a Vary or Content-Encoding set there counts as the answer's own and
  // is not replaced by a configured value.
  res = i.with_response_headers(std::move(res));
  // Last, so that the status, the compressed size and the time taken are the final ones. The trace
  // id serves as the request id.
  i.record(request, client, route, res, arrived_at, arrived, trace.trace_id);
  co_return res;
}

http::head_decision application::decide_before_body(
    const http::beast::http::request_header<>& head) {
  return impl_->decide_before_body(head);
}

std::string application::stamped_path(std::string_view url_path) const {
  return impl_->statics ? impl_->statics->stamped(url_path) : std::string(url_path);
}

unsigned short application::port() const { return impl_->server ? impl_->server->port() : 0; }

// Stops the server before anything it uses is released. Resetting it makes a second call, such as
// the destructor's after an explicit stop(), do nothing.
void application::stop() {
  if (impl_ && impl_->server) {
    impl_->server->stop();
    impl_->signals.reset();  // before the context it was made on
    impl_->server.reset();
  }
}

}  // namespace platform::web
