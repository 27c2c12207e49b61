#include "tests/integration/browse/portal.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>

#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "routers/router.hpp"
#include "views/templating.hpp"

namespace browse_test {

namespace asio = boost::asio;

struct Portal::impl {
  std::unique_ptr<platform::web::application> app;
  std::mutex log_mutex;
  std::vector<std::string> log;
};

Portal::Portal(unsigned short catalog_port) : impl_(std::make_unique<impl>()) {
  const char* source_dir = std::getenv("ZUSCOUT_SOURCE_DIR");
  if (!source_dir) throw std::runtime_error("ZUSCOUT_SOURCE_DIR is not set");
  platform::log::set_capture([this](platform::log::stream, std::string_view line) {
    std::lock_guard lock(impl_->log_mutex);
    impl_->log.emplace_back(line);
  });

  platform::web::settings s;
  s.server.address = "127.0.0.1";
  s.server.port = 0;
  s.server.threads = 2;
  s.view_path = std::string(source_dir) + "/views";
  s.static_mappings = {{"/static", std::string(source_dir) + "/static"}};
  s.sessions_on = true;
  impl_->app = std::make_unique<platform::web::application>(std::move(s));
  routers::Init(impl_->app->routes());
  views::RegisterFunctions(impl_->app->functions());
  UseCatalogPort(catalog_port);
  if (!impl_->app->start()) throw std::runtime_error("the portal did not start");
  TakeLog();  // start-up lines are not the tests' business
}

Portal::~Portal() {
  impl_->app->stop();
  platform::log::set_capture({});
}

void Portal::UseCatalogPort(unsigned short port) {
  models::GetConfig().ZuCatalogUrl = "127.0.0.1:" + std::to_string(port);
  models::GetConfig().ZuCatalogToken = "test-token";
  swagger::CreateZUCatalogAPI();
}

// One exchange on a fresh connection, as a browser that does not follow redirects makes it.
platform::http::client_response Portal::Send(platform::http::client_request request) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  http::request<http::string_body> message{http::string_to_verb(request.method), request.url, 11};
  message.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : request.headers) message.set(name, value);
  message.body() = std::move(request.body);
  if (request.has_body) message.prepare_payload();
  const asio::ip::tcp::endpoint portal(asio::ip::make_address("127.0.0.1"), impl_->app->port());

  auto exchange = [&]() -> asio::awaitable<platform::http::client_response> {
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    stream.expires_after(std::chrono::seconds(30));
    co_await stream.async_connect(portal, asio::use_awaitable);
    co_await http::async_write(stream, message, asio::use_awaitable);
    beast::flat_buffer buffer;
    http::response<http::string_body> answer;
    co_await http::async_read(stream, buffer, answer, asio::use_awaitable);
    platform::http::client_response out;
    out.status = answer.result_int();
    for (const auto& field : answer) out.headers.emplace_back(field.name_string(), field.value());
    out.body = std::move(answer.body());
    co_return out;
  };
  asio::io_context io;
  auto done = asio::co_spawn(io, exchange(), asio::use_future);
  io.run();
  return done.get();
}

platform::http::client_response Portal::Get(const std::string& target) {
  platform::http::client_request r;
  r.method = "GET";
  r.url = target;
  return Send(std::move(r));
}

platform::http::client_response Portal::Post(const std::string& target, std::string form_body) {
  platform::http::client_request r;
  r.method = "POST";
  r.url = target;
  r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  r.body = std::move(form_body);
  r.has_body = true;
  return Send(std::move(r));
}

std::vector<std::string> Portal::TakeLog() {
  std::lock_guard lock(impl_->log_mutex);
  return std::exchange(impl_->log, {});
}

std::vector<std::string> Portal::Warnings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    auto at = line.find(" [W] ");
    if (at != std::string::npos) out.push_back(line.substr(at + 5));
  }
  return out;
}

unsigned short ClosedPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();  // closed again when the acceptor goes
}

}  // namespace browse_test
