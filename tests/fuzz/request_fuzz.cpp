// Whole HTTP requests: the bytes are parsed as the server parses them and the request goes
// through the portal's request cycle (static files, sessions, routes, controllers, templates,
// failure pages). Any answer is fine; an exception escaping the cycle or a crash is not.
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
    auto& sign_in = models::GetPortalSettings();
    sign_in.OidcIssuerHost = "127.0.0.9";
    sign_in.OidcClientSecret = "fuzz-secret";
    web::settings settings;
    settings.server.spool_directory = site.spool;
    settings.session.max_sessions = 1000;
    app = portal::BuildPortal(std::move(settings), config, sign_in, site.root);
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

  asio::io_context context;
  asio::co_spawn(context, cycle.app->handle(req),
                 [](std::exception_ptr e, const http::server_response&) {
                   if (e) std::rethrow_exception(e);
                 });
  context.run();
  fs::remove(body_file);
  // The files of multipart parts are gone once the request is over.
  if (fs::directory_iterator(site.spool) != fs::directory_iterator()) std::abort();
  return 0;
}
