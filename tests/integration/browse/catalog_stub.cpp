/*
 * Runs an HTTP server inside the test process that plays the catalog. Its threads turn each
 * request into a call, record it and send back what the current script returns, while the test
 * thread swaps scripts and reads the calls. Both sides share the script and the call list, so one
 * mutex guards them.
 */
#include "tests/integration/browse/catalog_stub.hpp"

#include <mutex>
#include <stdexcept>
#include <string_view>

#include "platform/http/server.hpp"

namespace browse_test {

struct CatalogStub::impl {
  mutable std::mutex mutex;
  Script answer;
  std::vector<CatalogCall> calls;
  std::unique_ptr<platform::http::server> server;

  // The script runs with the lock held, so calls are answered one at a time. A script must not use
  // script() or calls() itself: they take the same mutex and would deadlock.
  CatalogReply handle(const CatalogCall& call) {
    std::lock_guard lock(mutex);
    calls.push_back(call);
    // Calls are recorded even when nothing is scripted.
    if (!answer) return {404, R"({"error":"not scripted"})"};
    return answer(call);
  }
};

CatalogStub::CatalogStub() : impl_(std::make_unique<impl>()) {
  platform::http::server_options options;
  options.address = "127.0.0.1";
  // Port 0 lets the system pick a free port, which port() reports once the server listens.
  options.port = 0;
  options.threads = 2;
  // The handler keeps a plain pointer to impl, which owns the server and so outlives it.
  impl* self = impl_.get();
  impl_->server = std::make_unique<platform::http::server>(
      options,
      [self](platform::http::server_request& request)
          -> boost::asio::awaitable<platform::http::server_response> {
        CatalogCall call{std::string(request.head.method_string()),
                         std::string(request.head.target()),
                         std::string(request.head["Authorization"])};
        CatalogReply reply = self->handle(call);
        platform::http::server_response response;
        response.status = reply.status;
        if (!reply.content_type.empty()) response.headers.set("Content-Type", reply.content_type);
        response.body = std::move(reply.body);
        co_return response;
      });
  std::string error;
  if (!impl_->server->listen(error)) throw std::runtime_error("catalog stub: " + error);
  impl_->server->start();
}

CatalogStub::~CatalogStub() { impl_->server->stop(); }

unsigned short CatalogStub::port() const { return impl_->server->port(); }

void CatalogStub::script(Script s) {
  std::lock_guard lock(impl_->mutex);
  // Both change under one lock, so no call answered by the old script lands in the new record.
  impl_->answer = std::move(s);
  impl_->calls.clear();
}

std::vector<CatalogCall> CatalogStub::calls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calls;
}

}  // namespace browse_test
