/*
 * Runs an HTTP listener over a set of io_contexts, each driven by one thread. listen() opens the
 * socket and queues the accept and trim coroutines on the first context; they make no progress
 * until run() or start() drives it. Accepted sockets go to the contexts in turn, each with that
 * context's list of idle connections. drain() stops accepting, has the idle lists closed on their
 * own threads, waits for the open count to fall and then calls stop(), which ends the contexts.
 */
#include "platform/http/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/status.hpp>
#include <thread>
#include <vector>

#include "platform/http/connection.hpp"
#include "platform/http/error_text.hpp"
#include "platform/http/free_memory.hpp"
#include "platform/log/log.hpp"

namespace platform::http {

namespace {

using tcp = asio::ip::tcp;
constexpr auto accept_backoff = std::chrono::milliseconds(50);
constexpr auto trim_interval = std::chrono::seconds(5);
constexpr auto drain_poll = std::chrono::milliseconds(20);

server_response plain_error_response(unsigned status) {
  server_response res;
  res.status = status;
  res.headers.set(beast::http::field::content_type, "text/plain; charset=utf-8");
  res.body = std::to_string(status) + " " +
             std::string(beast::http::obsolete_reason(beast::http::int_to_status(status))) + "\n";
  return res;
}

// Thousands of idle keep-alive connections need more descriptors than the usual soft limit.
void raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  // A process may raise its soft limit up to the hard one without privileges; a failure is ignored
  // and leaves the old limit.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

unsigned thread_count(unsigned configured) {
  if (configured != 0) return configured;
  // hardware_concurrency() may return 0 when the number is unknown; contexts.front() and the
  // modulo in accept_loop() need at least one context.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

// One io_context per thread: a connection stays on the context that accepted it, so its
// handlers never contend with other threads and need no strand.
struct server::impl {
  // The order of these members matters: contexts is sized from settings, idle from contexts, and
  // the acceptor lives on the first context, so it must be destroyed before it.
  detail::connection_settings settings;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<detail::idle_connections> idle;  // one per context
  // Without these guards run() would return at once on a context that has no connection yet.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
  tcp::acceptor acceptor;
  std::vector<std::thread> background;

  impl(server_options options, handler h)
      : settings{std::move(options), std::move(h)},
        contexts(make_contexts(thread_count(settings.options.threads))),
        idle(contexts.size()),
        acceptor(*contexts.front()) {
    if (!settings.options.error_response) settings.options.error_response = plain_error_response;
    for (auto& c : contexts) keep_running.push_back(asio::make_work_guard(*c));
  }

  static std::vector<std::unique_ptr<asio::io_context>> make_contexts(unsigned count) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    for (unsigned i = 0; i < count; ++i) out.push_back(std::make_unique<asio::io_context>(1));
    return out;
  }

  asio::awaitable<void> accept_loop() {
    asio::steady_timer backoff(*contexts.front());
    for (std::size_t next = 0;; next = (next + 1) % contexts.size()) {
      auto [ec, socket] = co_await acceptor.async_accept(*contexts[next], asio::as_tuple(asio::use_awaitable));
      // drain() closes the acceptor, which aborts the pending accept; the is_open() test also
      // catches an accept that completed just before the close.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
      if (ec) {
        // Out of descriptors or memory: wait for connections to end rather than spin.
        backoff.expires_after(accept_backoff);
        co_await backoff.async_wait(asio::as_tuple(asio::use_awaitable));
        continue;
      }
      // The socket was accepted onto contexts[next], so its coroutine must run there, beside the
      // idle list of the same index.
      auto executor = socket.get_executor();
      asio::co_spawn(executor, detail::serve_connection(settings, idle[next], std::move(socket)),
                     asio::detached);
    }
  }

  // The allocator keeps the memory a burst of requests freed (in each thread's cache and in the
  // arenas); handing it back now and then brings the resident size down after the burst. Each
  // thread empties its own cache; the last one to do so hands the free pages back.
  asio::awaitable<void> trim_loop() {
    asio::steady_timer timer(*contexts.front());
    for (;;) {
      timer.expires_after(trim_interval);
      auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return;
      // Each round has its own counter, kept alive by the posted handlers, so a thread that is
      // late cannot upset the next round. With four contexts it starts at 4, and the handler that
      // sees 1 is the last.
      auto pending = std::make_shared<std::atomic<std::size_t>>(contexts.size());
      for (auto& context : contexts)
        asio::post(*context, [pending] {
          release_thread_cache();
          if (pending->fetch_sub(1) == 1) release_free_pages();
        });
    }
  }

  // Runs contexts[first..] on new threads.
  void run_threads(std::vector<std::thread>& into, std::size_t first) {
    for (std::size_t i = first; i < contexts.size(); ++i)
      into.emplace_back([c = contexts[i].get()] { c->run(); });
  }
};

server::server(server_options options, handler h) : impl_(std::make_unique<impl>(std::move(options), std::move(h))) {}

server::~server() {
  stop();
  // Only start() fills background. The destructor must not run on one of these threads, which
  // would then join itself.
  for (auto& t : impl_->background) t.join();
}

bool server::listen(std::string& error) {
  raise_descriptor_limit();
  auto& o = impl_->settings.options;
  beast::error_code ec;
  const auto address = asio::ip::make_address(o.address, ec);
  if (ec) {
    error = "listen tcp " + o.address + ":" + std::to_string(o.port) + ": invalid address";
    return false;
  }
  const tcp::endpoint endpoint(address, o.port);
  auto& acceptor = impl_->acceptor;
  auto fail = [&](const char* step) {
    error = "listen tcp " + o.address + ":" + std::to_string(o.port) + ": " + step + ": " + detail::error_text(ec);
    // The text is built before this, as close() overwrites ec.
    acceptor.close(ec);
    return false;
  };
  acceptor.open(endpoint.protocol(), ec);
  if (ec) return fail("socket");
  acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (ec) return fail("setsockopt");
  acceptor.bind(endpoint, ec);
  if (ec) return fail("bind");
  acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail("listen");
  asio::co_spawn(*impl_->contexts.front(), impl_->accept_loop(), asio::detached);
  asio::co_spawn(*impl_->contexts.front(), impl_->trim_loop(), asio::detached);
  return true;
}

unsigned short server::port() const {
  beast::error_code ec;
  // Asks the socket rather than the options, so a configured port of 0 gives the port the system
  // picked; on an error the endpoint is empty and the result 0.
  return impl_->acceptor.local_endpoint(ec).port();
}

void server::run() {
  std::vector<std::thread> helpers;
  impl_->run_threads(helpers, 1);
  // The calling thread serves the first context and stays here until stop(); the helpers then end
  // as well and are joined.
  impl_->contexts.front()->run();
  for (auto& t : helpers) t.join();
}

void server::start() { impl_->run_threads(impl_->background, 0); }

void server::stop() {
  for (auto& c : impl_->contexts) c->stop();
}

asio::awaitable<void> server::drain(std::chrono::milliseconds timeout) {
  auto& i = *impl_;
  i.settings.draining = true;
  beast::error_code ec;
  i.acceptor.close(ec);
  for (std::size_t k = 0; k < i.contexts.size(); ++k)
    asio::post(*i.contexts[k], [&idle = i.idle[k]] { idle.close_all(); });
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  asio::steady_timer timer(*i.contexts.front());
  // Looks at the count every 20 ms, so the wait can overrun the deadline by about one step; a
  // timeout of 0 skips it.
  while (i.settings.open > 0 && std::chrono::steady_clock::now() < deadline) {
    timer.expires_after(drain_poll);
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  if (const std::size_t left = i.settings.open; left > 0)
    log::warning("shutdown: " + std::to_string(left) +
                 " connection(s) still busy after the timeout");
  stop();
}

bool server::draining() const { return impl_->settings.draining; }

std::size_t server::open_connections() const { return impl_->settings.open; }

asio::io_context& server::context() { return *impl_->contexts.front(); }

void server::spawn_on_every_thread(const std::function<asio::awaitable<void>()>& task) {
  // task is called here, on the calling thread, once per context; the coroutine it returns runs on
  // its context. Captures of a lambda coroutine live in the function object and not in the
  // coroutine, so such a task must outlive the coroutines it made.
  for (auto& context : impl_->contexts) asio::co_spawn(*context, task(), asio::detached);
}

}  // namespace platform::http
