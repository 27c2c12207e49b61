#include "platform/http/connection.hpp"

#include "platform/http/spool_file.hpp"
#include "platform/log/log.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <array>
#include <chrono>
#include <string_view>

namespace platform::http::detail {
namespace {

namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t read_chunk = 16 * 1024;
constexpr auto linger_time = std::chrono::seconds(1);

// How a connection goes on after one exchange.
enum class next { keep_alive, close, linger };

bool is_parse_error(const beast::error_code& ec) {
  static const auto& category = bhttp::make_error_code(bhttp::error::bad_method).category();
  return &ec.category() == &category && ec != bhttp::error::end_of_stream &&
         ec != bhttp::error::partial_message;
}

bool has_prefix_icase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && beast::iequals(text.substr(0, prefix.size()), prefix);
}

// Answers with an empty body for the statuses that must not carry one.
bool status_without_body(unsigned status) { return status / 100 == 1 || status == 204 || status == 304; }

template <class Body>
bhttp::response<Body> start_message(server_response& res, unsigned version, bool keep_alive) {
  bhttp::response<Body> msg;
  static_cast<bhttp::fields&>(msg) = std::move(res.headers);
  msg.result(res.status);
  msg.version(version);
  msg.keep_alive(keep_alive);
  if (res.status / 100 == 1 || res.status == 204) {
    msg.erase(bhttp::field::content_length);
    msg.erase(bhttp::field::transfer_encoding);
  }
  return msg;
}

template <class Body>
asio::awaitable<bool> write_message(beast::tcp_stream& stream, bhttp::response<Body>& msg) {
  auto [ec, n] = co_await bhttp::async_write(stream, msg, use_tuple);
  co_return !ec;
}

// HEAD answers and bodiless statuses: the headers only, Content-Length telling the body's size.
asio::awaitable<bool> write_head(beast::tcp_stream& stream, server_response& res, std::uint64_t size,
                                 unsigned version, bool keep_alive) {
  auto msg = start_message<bhttp::empty_body>(res, version, keep_alive);
  if (!status_without_body(res.status)) msg.content_length(size);
  co_return co_await write_message(stream, msg);
}

asio::awaitable<bool> write_response(const connection_settings& s, beast::tcp_stream& stream,
                                     server_response res, unsigned version, bool keep_alive,
                                     bool head_only) {
  stream.expires_after(s.options.write_timeout);
  if (res.file) {
    bhttp::file_body::value_type file;
    beast::error_code ec;
    file.open(res.file->c_str(), beast::file_mode::scan, ec);
    if (!ec) {
      if (head_only || status_without_body(res.status))
        co_return co_await write_head(stream, res, file.size(), version, keep_alive);
      auto msg = start_message<bhttp::file_body>(res, version, keep_alive);
      msg.body() = std::move(file);
      msg.prepare_payload();
      co_return co_await write_message(stream, msg);
    }
    // The file went away since the handler looked at it.
    res = s.options.error_response(404);
  }
  if (head_only || status_without_body(res.status))
    co_return co_await write_head(stream, res, res.body.size(), version, keep_alive);
  auto msg = start_message<bhttp::string_body>(res, version, keep_alive);
  msg.body() = std::move(res.body);
  msg.prepare_payload();
  co_return co_await write_message(stream, msg);
}

// Answers a request the server refuses by itself and closes the connection afterwards.
asio::awaitable<next> reject(const connection_settings& s, beast::tcp_stream& stream, unsigned status,
                             bool head_only = false) {
  co_await write_response(s, stream, s.options.error_response(status), 11, false, head_only);
  co_return next::linger;
}

// Closes after the last answer without a reset destroying it in the peer's buffers: stop
// sending, then read and drop what the peer still sends, for a short while.
asio::awaitable<void> linger_close(beast::tcp_stream& stream) {
  beast::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  if (ec) co_return;
  stream.expires_after(linger_time);
  std::array<char, read_chunk> scratch;
  for (;;) {
    auto [read_ec, n] = co_await stream.async_read_some(asio::buffer(scratch), use_tuple);
    if (read_ec) co_return;
  }
}

asio::awaitable<next> body_failed(const connection_settings& s, beast::tcp_stream& stream,
                                  const beast::error_code& ec, bool head_only) {
  if (ec == bhttp::error::body_limit) co_return co_await reject(s, stream, 413, head_only);
  if (is_parse_error(ec)) co_return co_await reject(s, stream, 400, head_only);
  co_return next::close;
}

// Reads the body into memory or, for multipart uploads, into a spool file.
template <class Body>
asio::awaitable<beast::error_code> read_body(const connection_settings& s, beast::tcp_stream& stream,
                                             beast::flat_buffer& buffer, bhttp::request_parser<Body>& p,
                                             std::uint64_t limit) {
  p.body_limit(limit);
  if (p.is_done()) co_return beast::error_code{};
  stream.expires_after(s.options.body_timeout);
  auto [ec, n] = co_await bhttp::async_read(stream, buffer, p, use_tuple);
  co_return ec;
}

void log_handler_failure(const server_request& req, std::string_view what) {
  // The query is left out: it may carry credentials such as sign-in codes.
  const auto target = req.head.target();
  log::critical("handler failed for " + std::string(req.head.method_string()) + " " +
                std::string(target.substr(0, target.find('?'))) + ": " + std::string(what));
}

asio::awaitable<server_response> call_handler(const connection_settings& s, server_request& req) {
  try {
    co_return co_await s.handle(req);
  } catch (const std::exception& e) {
    log_handler_failure(req, e.what());
  } catch (...) {
    log_handler_failure(req, "unknown exception");
  }
  co_return s.options.error_response(500);
}

// Opens a new spool file as the body a multipart upload is written to.
bool attach_spool_file(spool_file& spooled, const std::filesystem::path& directory,
                       bhttp::file_body::value_type& body, std::string& error) {
  const int fd = spooled.create(directory, error);
  if (fd < 0) return false;
  beast::file file;
  file.native_handle(fd);
  beast::error_code ec;
  body.reset(std::move(file), ec);
  if (ec) error = ec.message();
  return !ec;
}

asio::awaitable<next> serve_one(const connection_settings& s, beast::tcp_stream& stream,
                                beast::flat_buffer& buffer, const tcp::endpoint& remote) {
  const auto& o = s.options;
  // Between requests the idle timeout applies; from the first byte on, the header timeout.
  if (buffer.size() == 0) {
    stream.expires_after(o.idle_timeout);
    auto [ec, n] = co_await stream.async_read_some(buffer.prepare(read_chunk), use_tuple);
    if (ec) co_return next::close;
    buffer.commit(n);
  }
  stream.expires_after(o.header_timeout);
  bhttp::request_parser<bhttp::empty_body> head;
  head.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(o.header_limit, UINT32_MAX)));
  head.body_limit(boost::none);  // checked below, once the kind of body is known
  {
    auto [ec, n] = co_await bhttp::async_read_header(stream, buffer, head, use_tuple);
    if (ec == bhttp::error::header_limit) co_return co_await reject(s, stream, 431);
    if (is_parse_error(ec)) co_return co_await reject(s, stream, 400);
    if (ec) co_return next::close;
  }
  const auto& h = head.get();
  const bool head_only = h.method() == bhttp::verb::head;
  // A Transfer-Encoding that does not end in chunked leaves the body's end unknown.
  if (h.count(bhttp::field::transfer_encoding) && !head.chunked())
    co_return co_await reject(s, stream, 400, head_only);
  const bool multipart = has_prefix_icase(h[bhttp::field::content_type], "multipart/form-data");
  const std::uint64_t limit = multipart ? o.multipart_limit : o.body_limit;
  if (auto n = head.content_length(); n && *n > limit) co_return co_await reject(s, stream, 413, head_only);
  if (!head.is_done() && beast::iequals(h[bhttp::field::expect], "100-continue")) {
    bhttp::response<bhttp::empty_body> cont{bhttp::status::continue_, 11};
    if (!co_await write_message(stream, cont)) co_return next::close;
  }

  server_request req;
  req.remote = remote;
  const bool wants_keep_alive = head.keep_alive();
  spool_file spooled;
  if (multipart) {
    bhttp::request_parser<bhttp::file_body> p{std::move(head)};
    std::string error;
    if (!attach_spool_file(spooled, o.spool_directory, p.get().body(), error)) {
      log::error("cannot spool an upload: " + error);
      co_return co_await reject(s, stream, 500, head_only);
    }
    if (auto ec = co_await read_body(s, stream, buffer, p, limit))
      co_return co_await body_failed(s, stream, ec, head_only);
    p.get().body().close();
    req.head = std::move(p.get().base());
    req.body_file = spooled.path();
  } else {
    bhttp::request_parser<bhttp::string_body> p{std::move(head)};
    if (auto ec = co_await read_body(s, stream, buffer, p, limit))
      co_return co_await body_failed(s, stream, ec, head_only);
    req.head = std::move(p.get().base());
    req.body = std::move(p.get().body());
  }

  const unsigned version = req.head.version();
  server_response res = co_await call_handler(s, req);
  const bool keep_alive = wants_keep_alive && !res.close;
  if (!co_await write_response(s, stream, std::move(res), version, keep_alive, head_only)) co_return next::close;
  co_return keep_alive ? next::keep_alive : next::linger;
}

}  // namespace

asio::awaitable<void> serve_connection(const connection_settings& settings, tcp::socket socket) {
  beast::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  socket.set_option(tcp::no_delay(true), ec);
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  for (;;) {
    switch (co_await serve_one(settings, stream, buffer, remote)) {
      case next::keep_alive:
        continue;
      case next::linger:
        co_await linger_close(stream);
        co_return;
      case next::close:
        co_return;
    }
  }
}

}  // namespace platform::http::detail
