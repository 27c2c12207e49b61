/*
 * Puts the demo catalog behind an HTTP server: open loads the data and the workspace, opens the
 * socket and then builds the service that answers. For a request, the coroutine handle waits out
 * the configured delay, passes a view of the request to the service and turns its reply into the
 * server's response. The server's callback reaches the service through the demo_server's address,
 * so that object must outlive the serving. Call open first, then either run, which also ends on
 * signals, or start and later stop.
 */
#include "demo/catalog/demo_server.hpp"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <csignal>

#include "platform/http/server.hpp"
#include "platform/log/log.hpp"

namespace catalog_demo {
namespace {

namespace http = platform::http;

std::string bracketed(const std::string& address) {
  return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

// Where a browser on this machine reaches the server.
std::string local_url(const std::string& address, unsigned short port) {
  std::string host = address == "0.0.0.0" ? "127.0.0.1"
                     : address == "::"    ? "[::1]"
                                          : bracketed(address);
  return "http://" + host + ":" + std::to_string(port);
}

// The delay waits on a timer, so a slow answer holds no thread.
http::asio::awaitable<http::server_response> handle(const catalog_service& service,
                                                    const demo_options& options,
                                                    http::server_request& request) {
  // Taken before the delay, so the logged time includes it.
  auto started = std::chrono::steady_clock::now();
  if (options.delay.count() > 0) {
    http::asio::steady_timer timer(co_await http::asio::this_coro::executor, options.delay);
    co_await timer.async_wait(http::asio::use_awaitable);
  }
  // Keeps a missing header (nullopt) apart from one with an empty value. The views point into
  // request.head, which must stay unchanged until answer returns.
  auto header = [&](http::beast::http::field name) {
    auto found = request.head.find(name);
    return found == request.head.end() ? std::nullopt
                                       : std::optional<std::string_view>(found->value());
  };
  reply r = service.answer(request_view{request.head.method_string(), request.head.target(),
                                        header(http::beast::http::field::authorization),
                                        header(http::beast::http::field::if_none_match)});
  if (!options.quiet) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    platform::log::info(std::string(request.head.method_string()) + " " +
                        std::string(request.head.target()) + " " + std::to_string(r.status) + " " +
                        std::to_string(ms.count()) + " ms");
  }
  http::server_response out;
  out.status = r.status;
  if (!r.content_type.empty()) out.headers.set(http::beast::http::field::content_type, r.content_type);
  for (const auto& [name, value] : r.headers) out.headers.set(name, value);
  out.body = std::move(r.body);
  out.shared_body = std::move(r.shared_body);
  co_return out;
}

}  // namespace

demo_server::demo_server(const demo_options& options, catalog_store store)
    : options_(options), store_(std::move(store)), workspace_(options.workspace_file) {}

// Defaulted here because the header only forward-declares http::server, and unique_ptr needs the
// complete type to delete it.
demo_server::~demo_server() = default;

std::unique_ptr<demo_server> demo_server::open(const demo_options& options, std::string& error) {
  auto store = catalog_store::load(options.data, options.replicate, error);
  if (!store) return nullptr;
  std::unique_ptr<demo_server> self(new demo_server(options, std::move(*store)));
  if (!self->workspace_.load(error)) return nullptr;

  http::server_options server_options;
  server_options.address = options.address;
  server_options.port = options.port;
  server_options.threads = options.threads;
  demo_server* me = self.get();
  // service_ is still null here; the lambda looks it up at each call, so it must be set before
  // serving begins.
  self->server_ =
      std::make_unique<http::server>(server_options, [me](http::server_request& request) {
        return handle(*me->service_, me->options_, request);
      });
  if (!self->server_->listen(error)) return nullptr;

  // With port 0 the real port is known only after listen, so the public URL waits until here.
  self->store_.set_public_url(options.public_url.empty() ? local_url(options.address, self->port())
                                                         : options.public_url);
  self->service_ = std::make_unique<catalog_service>(self->store_, self->workspace_, options.token,
                                                     options.validators);
  return self;
}

unsigned short demo_server::port() const { return server_->port(); }

std::string demo_server::url() const {
  return "http://" + bracketed(options_.address) + ":" + std::to_string(port());
}

// In a container the demo is process 1, which the kernel sends no default-handled signal:
// SIGTERM and SIGINT end it only because it asks for them.
void demo_server::run() {
  http::asio::signal_set signals(server_->context(), SIGTERM, SIGINT);
  signals.async_wait([this](const boost::system::error_code& ec, int) {
    // A wait cancelled when signals is destroyed carries an error and must not call stop.
    if (!ec) server_->stop();
  });
  server_->run();
}
void demo_server::start() { server_->start(); }
void demo_server::stop() { server_->stop(); }

}  // namespace catalog_demo
