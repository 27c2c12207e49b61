#include "tests/integration/workflow/portal.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>

#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "routers/router.hpp"
#include "views/templating.hpp"

namespace workflow_test {

namespace asio = boost::asio;
namespace fs = std::filesystem;

struct Portal::impl {
  fs::path previous_dir, workdir;
  std::unique_ptr<platform::web::application> app;
  std::mutex mutex;
  Printed printed;
};

Portal::Portal() : impl_(std::make_unique<impl>()) {
  const char* source_dir = std::getenv("ZUSCOUT_SOURCE_DIR");
  if (!source_dir) throw std::runtime_error("ZUSCOUT_SOURCE_DIR is not set");
  char dir[] = "/tmp/zuscout-workflow-XXXXXX";
  if (!::mkdtemp(dir)) throw std::runtime_error("no temporary directory");
  impl_->previous_dir = fs::current_path();
  impl_->workdir = dir;
  fs::current_path(impl_->workdir);

  platform::log::set_capture([self = impl_.get()](platform::log::stream s, std::string_view line) {
    std::lock_guard lock(self->mutex);
    (s == platform::log::stream::out ? self->printed.out : self->printed.err).emplace_back(line);
  });
  platform::web::settings s;
  s.server.address = "127.0.0.1";
  s.server.port = 0;
  s.server.threads = 4;
  s.view_path = fs::path(source_dir) / "views";
  s.static_mappings = {{"/static", fs::path(source_dir) / "static"}};
  s.sessions_on = true;
  impl_->app = std::make_unique<platform::web::application>(std::move(s));
  routers::Init(impl_->app->routes());
  views::RegisterFunctions(impl_->app->functions());
  if (!impl_->app->start()) throw std::runtime_error("the portal did not start");
  TakePrinted();  // start-up lines are not the tests' business
}

Portal::~Portal() {
  impl_->app->stop();
  platform::log::set_capture({});
  fs::current_path(impl_->previous_dir);
  fs::remove_all(impl_->workdir);
}

platform::http::client_response Portal::Send(const std::string& method, const std::string& target,
                                             const std::string& form_body, bool has_body) {
  platform::http::client_request request;
  request.method = method;
  request.url = "http://127.0.0.1:" + std::to_string(impl_->app->port()) + target;
  if (has_body) request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = form_body;
  request.has_body = has_body;
  platform::http::client_options options;
  options.proxy_from_environment = false;
  options.connect_timeout = std::chrono::seconds(5);
  // A client of its own: its pooled connection belongs to this io_context.
  asio::io_context io;
  platform::http::client client(options);
  auto done = asio::co_spawn(io, client.send(std::move(request)), asio::use_future);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no answer in time");
    io.run_one_for(std::chrono::milliseconds(100));
  }
  auto result = done.get();
  if (!result.ok() || !result.response) throw std::runtime_error("request failed: " + result.error);
  return *result.response;
}

Printed Portal::TakePrinted() {
  std::lock_guard lock(impl_->mutex);
  return std::exchange(impl_->printed, {});
}

const fs::path& Portal::workdir() const { return impl_->workdir; }

}  // namespace workflow_test
