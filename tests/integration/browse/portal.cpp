#include "tests/integration/browse/portal.hpp"

#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "routers/router.hpp"
#include "views/templating.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>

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

platform::http::client_response Portal::Send(platform::http::client_request request) {
  request.url = "http://127.0.0.1:" + std::to_string(impl_->app->port()) + request.url;
  platform::http::client_options options;
  options.max_redirects = 0;
  options.proxy_from_environment = false;
  options.connect_timeout = std::chrono::seconds(5);
  // A client of its own per request: its pooled connections belong to this io_context.
  asio::io_context io;
  platform::http::client client(options);
  auto done = asio::co_spawn(io, client.send(std::move(request)), asio::use_future);
  // Runs until the answer is in (an idle pooled connection may keep the context busy).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the portal did not answer in time");
    io.run_one_for(std::chrono::milliseconds(100));
  }
  auto result = done.get();
  if (!result.ok() || !result.response) throw std::runtime_error("request failed: " + result.error);
  return *result.response;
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
