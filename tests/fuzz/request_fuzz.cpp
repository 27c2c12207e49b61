// Whole HTTP requests: the bytes are parsed as the server parses them, a request with a body
// is first decided from its head as the server asks (early refusals, the route's body limit),
// and the request goes through the portal's request cycle (static files, sessions, routes,
// controllers, templates, failure pages). Any answer is fine; an exception escaping the cycle
// or a crash is not, nor an early answer that is no refusal, nor a HEAD whose status or type
// differs from the GET's.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "fixture.hpp"
#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "portal/assembly.hpp"

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
namespace http = platform::http;
namespace web = platform::web;

namespace {

// The portal as the program builds it, on the fixture's site: the real templates, the
// fixture's static files, a catalog and a sign-in provider where nothing listens. It runs in
// the site's root, where saved graphs land, and what it logs is dropped.
struct portal_cycle {
  std::unique_ptr<web::application> app;

  explicit portal_cycle(const fuzz_fixture::site& site) {
    platform::log::set_capture([](platform::log::stream, std::string_view) {});
    fs::current_path(site.root);
    models::Config config{"127.0.0.1:9", "fuzz-token"};
    models::PortalSettings sign_in;
    sign_in.OidcIssuerHost = "127.0.0.9";
    sign_in.OidcClientSecret = "fuzz-secret";
    web::settings settings;
    settings.server.spool_directory = site.spool;
    settings.session.max_sessions = 1000;
    settings.allowed_hosts = {"x"};  // the corpus's host, so that its requests reach the cycle
    app = portal::BuildPortal(std::move(settings), config, sign_in,
                              swagger::MakeZUCatalogAPI(config.ZuCatalogUrl, config.ZuCatalogToken),
                              site.root);
    if (!app->prepare()) std::abort();
  }
};

// Parses the whole input as one request; false when it is not one, or the server would refuse
// it before the cycle (a Transfer-Encoding that does not end in chunked).
bool parse(std::string_view bytes, http::server_request& req) {
  bhttp::request_parser<bhttp::string_body> p;
  p.header_limit(64 * 1024);
  p.body_limit(1024 * 1024);
  p.eager(true);
  asio::const_buffer buffer(bytes.data(), bytes.size());
  boost::beast::error_code ec;
  while (!p.is_done()) {
    const std::size_t n = buffer.size() ? p.put(buffer, ec) : 0;
    buffer += n;
    if (ec && ec != bhttp::error::need_more) return false;
    if (n == 0) {  // all bytes are in: the request ends here or is incomplete
      p.put_eof(ec);
      if (ec || !p.is_done()) return false;
    }
  }
  if (p.get().count(bhttp::field::transfer_encoding) && !p.chunked()) return false;
  req.head = p.get().base();
  req.body = std::move(p.get().body());
  return true;
}

bool chunked(const http::server_request& req) { return req.head.count(bhttp::field::transfer_encoding) != 0; }

// One pass through the cycle.
http::server_response run(web::application& app, http::server_request& req) {
  http::server_response answer;
  asio::io_context context;
  asio::co_spawn(context, app.handle(req), [&answer](std::exception_ptr e, http::server_response res) {
    if (e) std::rethrow_exception(e);
    answer = std::move(res);
  });
  context.run();
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& site = fuzz_fixture::get();
  static portal_cycle cycle(site);

  http::server_request req;
  if (!parse(std::string_view(reinterpret_cast<const char*>(data), size), req)) return 0;
  req.remote = {asio::ip::make_address_v4("127.0.0.1"), 40000};
  // Multipart bodies reach the cycle in a spool file, as the server hands them over.
  const fs::path body_file = site.root / "body";
  const std::string_view type = req.head[bhttp::field::content_type];
  constexpr std::string_view multipart = "multipart/form-data";
  if (type.size() >= multipart.size() &&
      boost::beast::iequals(type.substr(0, multipart.size()), multipart)) {
    std::ofstream(body_file, std::ios::binary | std::ios::trunc) << req.body;
    req.body.clear();
    req.body_file = body_file;
  }

  if (!req.body.empty() || req.body_file || chunked(req)) {
    auto decision = cycle.app->decide_before_body(req.head);
    if (decision.answer && decision.answer->status < 400) std::abort();
    const auto size = req.body_file ? fs::file_size(*req.body_file) : req.body.size();
    if (decision.answer || size > decision.body_limit) {  // the server answers without the cycle
      fs::remove(body_file);
      return 0;
    }
  }
  const auto answer = run(*cycle.app, req);
  if (req.head.method() == bhttp::verb::head) {
    req.head.method(bhttp::verb::get);
    const auto get = run(*cycle.app, req);
    if (get.status != answer.status ||
        get.headers[bhttp::field::content_type] != answer.headers[bhttp::field::content_type])
      std::abort();
  }
  fs::remove(body_file);
  // The files of multipart parts are gone once the request is over.
  if (fs::directory_iterator(site.spool) != fs::directory_iterator()) std::abort();
  return 0;
}
