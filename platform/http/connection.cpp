#include "platform/http/connection.hpp"

#include "platform/http/response_writer.hpp"
#include "platform/http/spool_file.hpp"
#include "platform/http/use_tuple.hpp"
#include "platform/log/log.hpp"
#include "platform/text/ascii.hpp"

#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

namespace platform::http::detail {
namespace {

namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
// Enough for most request heads; the buffer grows for larger ones and bodies.
constexpr std::size_t read_chunk = 4 * 1024;
constexpr auto linger_time = std::chrono::seconds(1);

// How a connection goes on after one exchange.
enum class next { keep_alive, close, linger };

// What one connection keeps from request to request.
struct connection_state {
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  std::string scratch;  // the head of each answer
  tcp::endpoint remote;
  idle_connections& idle;
  bool answered = false;  // a request was answered: the connection is one kept alive
};

bool is_parse_error(const beast::error_code& ec) {
  static const auto& category = bhttp::make_error_code(bhttp::error::bad_method).category();
  return &ec.category() == &category && ec != bhttp::error::end_of_stream &&
         ec != bhttp::error::partial_message;
}

// Writes one answer of the server's own; false when the connection failed.
asio::awaitable<bool> send_answer(const connection_settings& s, connection_state& c, server_response& res,
                                  answer_form form) {
  const auto started = start_answer(c.stream, c.scratch, res, form, s.options);
  co_return co_await finish_answer(c.stream, c.scratch, res, form, started, s.options);
}

// Answers a request the server refuses by itself and closes the connection afterwards.
asio::awaitable<next> reject(const connection_settings& s, connection_state& c, unsigned status,
                             bool head_only = false) {
  auto res = s.options.error_response(status);
  co_await send_answer(s, c, res, {11, false, head_only});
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

asio::awaitable<next> body_failed(const connection_settings& s, connection_state& c, const beast::error_code& ec,
                                  bool head_only) {
  if (ec == bhttp::error::body_limit) co_return co_await reject(s, c, 413, head_only);
  if (is_parse_error(ec)) co_return co_await reject(s, c, 400, head_only);
  co_return next::close;
}

// Reads the body into memory or, for multipart uploads, into a spool file.
template <class Body>
asio::awaitable<beast::error_code> read_body(const connection_settings& s, connection_state& c,
                                             bhttp::request_parser<Body>& p, std::uint64_t limit) {
  p.body_limit(limit);
  if (p.is_done()) co_return beast::error_code{};
  c.stream.expires_after(s.options.body_timeout);
  auto [ec, n] = co_await bhttp::async_read(c.stream, c.buffer, p, use_tuple);
  co_return ec;
}

void log_failure(std::string_view who, const bhttp::request_header<>& head, std::string_view what) {
  // The query is left out: it may carry credentials such as sign-in codes.
  const auto target = head.target();
  log::critical(std::string(who) + " failed for " + std::string(head.method_string()) + " " +
                std::string(target.substr(0, target.find('?'))) + ": " + std::string(what));
}

// What options.answer_before_body decides; an exception is answered as a handler's is.
head_decision decide_from_head(const server_options& o, const bhttp::request_header<>& head) {
  try {
    return o.answer_before_body(head);
  } catch (const std::exception& e) {
    log_failure("answer_before_body", head, e.what());
  } catch (...) {
    log_failure("answer_before_body", head, "unknown exception");
  }
  return {o.error_response(500)};
}

// Reads and drops the next `left` bytes: the body of a request answered already.
asio::awaitable<bool> drop_body(const connection_settings& s, connection_state& c, std::uint64_t left) {
  c.stream.expires_after(s.options.body_timeout);
  for (;;) {
    const auto buffered = static_cast<std::size_t>(std::min<std::uint64_t>(left, c.buffer.size()));
    c.buffer.consume(buffered);
    left -= buffered;
    if (left == 0) co_return true;
    auto [ec, n] = co_await c.stream.async_read_some(c.buffer.prepare(read_chunk), use_tuple);
    if (ec) co_return false;
    c.buffer.commit(n);
  }
}

// Answers a request whose body has not been read. Only a short
// body of known length is dropped to go on; a client waiting for 100 Continue may send its
// body after this answer or never, so that connection ends too.
asio::awaitable<next> answer_unread(const connection_settings& s, connection_state& c,
                                    const bhttp::request_parser<bhttp::empty_body>& head, server_response res) {
  const auto& h = head.get();
  const bool head_only = h.method() == bhttp::verb::head;
  const auto length = head.content_length();
  if (!head.keep_alive() || res.close || !length || *length > droppable_body ||
      text::iequals(h[bhttp::field::expect], "100-continue")) {
    co_await send_answer(s, c, res, {h.version(), false, head_only});
    co_return next::linger;
  }
  if (!co_await send_answer(s, c, res, {h.version(), true, head_only})) co_return next::close;
  co_return co_await drop_body(s, c, *length) ? next::keep_alive : next::close;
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

// A request head of at most `limit` bytes in all. The parser's own limit bounds only what it
// has not yet consumed, and it consumes each complete field as it arrives, so a head of many
// small fields, read piece by piece, would otherwise grow without bound.
struct head_reader {
  bhttp::request_parser<bhttp::empty_body>& head;
  std::size_t limit;
  std::size_t consumed = 0;

  // Parses what the buffer holds: need_more when the head is not complete yet.
  beast::error_code parse_buffered(beast::flat_buffer& buffer) {
    if (buffer.size() == 0) return bhttp::error::need_more;
    head.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limit - consumed, UINT32_MAX)));
    beast::error_code ec;
    const auto used = head.put(buffer.data(), ec);
    buffer.consume(used);
    consumed += used;
    if (!ec && head.is_header_done()) return ec;
    if (ec && ec != bhttp::error::need_more) return ec;
    // Bytes the parser left in the buffer count too: it may wait for a line's end beyond the limit.
    if (consumed + buffer.size() >= limit) return bhttp::error::header_limit;
    return bhttp::error::need_more;
  }

  // Reads until the head is complete.
  asio::awaitable<beast::error_code> read_rest(connection_state& c) {
    for (;;) {
      auto [ec, n] = co_await c.stream.async_read_some(c.buffer.prepare(read_chunk), use_tuple);
      if (ec == asio::error::eof) co_return bhttp::error::end_of_stream;
      if (ec) co_return ec;
      c.buffer.commit(n);
      if (auto parsed = parse_buffered(c.buffer); parsed != bhttp::error::need_more) co_return parsed;
    }
  }
};

// Whether every coding a request's Transfer-Encoding names is chunked.
bool only_chunked(const bhttp::request_header<>& h) {
  const auto [first, last] = h.equal_range(bhttp::field::transfer_encoding);
  for (auto field = first; field != last; ++field) {
    std::string_view rest = field->value();
    while (!rest.empty()) {
      const auto comma = std::min(rest.find(','), rest.size());
      std::string_view coding = rest.substr(0, comma);
      while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
      while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
      if (!coding.empty() && !text::iequals(coding, "chunked")) return false;
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  }
  return true;
}

// The status of a head the server refuses by itself, 0 for none: a request must name one host
// (an HTTP/1.0 one may name none), and a body framed by a coding the server does not read (any
// but chunked) or framed ambiguously cannot be found.
unsigned refused_head(const bhttp::request_parser<bhttp::empty_body>& head) {
  const auto& h = head.get();
  const auto hosts = h.count(bhttp::field::host);
  if (hosts > 1 || (hosts == 0 && h.version() >= 11)) return 400;
  if (!h.count(bhttp::field::transfer_encoding)) return 0;
  if (!only_chunked(h)) return 501;
  return head.chunked() ? 0 : 400;
}

asio::awaitable<next> serve_one(const connection_settings& s, connection_state& c) {
  const auto& o = s.options;
  // Between requests the idle timeout applies; from the first byte on, the header timeout. A
  // new connection that sends nothing gets the header timeout: it has no request to rest from.
  if (c.buffer.size() == 0) {
    // An idle connection holds no more than one chunk, whatever an earlier body needed.
    if (c.buffer.capacity() > read_chunk) c.buffer.shrink_to_fit();
    if (s.draining) co_return next::close;
    c.stream.expires_after(c.answered ? o.idle_timeout : o.header_timeout);
    c.idle.add(c.stream);
    auto [ec, n] = co_await c.stream.async_read_some(c.buffer.prepare(read_chunk), use_tuple);
    c.idle.remove(c.stream);
    if (ec) co_return next::close;
    c.buffer.commit(n);
  }
  c.stream.expires_after(o.header_timeout);
  bhttp::request_parser<bhttp::empty_body> head;
  head.body_limit(boost::none);  // checked below, once the kind of body is known
  {
    head_reader reader{head, o.header_limit};
    auto ec = reader.parse_buffered(c.buffer);
    if (ec == bhttp::error::need_more) ec = co_await reader.read_rest(c);
    if (ec == bhttp::error::header_limit) co_return co_await reject(s, c, 431);
    if (is_parse_error(ec)) co_return co_await reject(s, c, 400);
    if (ec) co_return next::close;
  }
  const auto& h = head.get();
  const bool head_only = h.method() == bhttp::verb::head;
  if (const unsigned refused = refused_head(head)) co_return co_await reject(s, c, refused, head_only);
  const bool multipart = text::istarts_with(h[bhttp::field::content_type], "multipart/form-data");
  std::uint64_t limit = multipart ? o.multipart_limit : o.body_limit;
  if (auto n = head.content_length(); n && *n > limit) co_return co_await reject(s, c, 413, head_only);
  if (!head.is_done() && o.answer_before_body) {
    auto decision = decide_from_head(o, h);
    if (decision.answer) co_return co_await answer_unread(s, c, head, std::move(*decision.answer));
    limit = std::min(limit, decision.body_limit);
    if (auto n = head.content_length(); n && *n > limit) co_return co_await reject(s, c, 413, head_only);
  }
  if (!head.is_done() && text::iequals(h[bhttp::field::expect], "100-continue")) {
    static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
    c.stream.expires_after(o.write_timeout);
    if (auto [ec, n] = co_await asio::async_write(c.stream, asio::buffer(go_on), use_tuple); ec) co_return next::close;
  }

  server_request req;
  req.remote = c.remote;
  // An HTTP/1.0 client cannot frame a body by chunks, so one that claims to has no next request
  // that can be trusted.
  const bool wants_keep_alive =
      head.keep_alive() && !(h.version() < 11 && h.count(bhttp::field::transfer_encoding));
  spool_file spooled;
  if (multipart) {
    bhttp::request_parser<bhttp::file_body> p{std::move(head)};
    std::string error;
    if (!attach_spool_file(spooled, o.spool_directory, p.get().body(), error)) {
      log::error("cannot spool an upload: " + error);
      co_return co_await reject(s, c, 500, head_only);
    }
    if (auto ec = co_await read_body(s, c, p, limit)) co_return co_await body_failed(s, c, ec, head_only);
    p.get().body().close();
    req.head = std::move(p.get().base());
    req.body_file = spooled.path();
  } else {
    bhttp::request_parser<bhttp::string_body> p{std::move(head)};
    if (auto ec = co_await read_body(s, c, p, limit)) co_return co_await body_failed(s, c, ec, head_only);
    req.head = std::move(p.get().base());
    req.body = std::move(p.get().body());
  }

  const unsigned version = req.head.version();
  server_response res;
  bool failed = false;
  try {
    res = co_await s.handle(req);
  } catch (const std::exception& e) {
    log_failure("handler", req.head, e.what());
    failed = true;
  } catch (...) {
    log_failure("handler", req.head, "unknown exception");
    failed = true;
  }
  if (failed) res = o.error_response(500);
  // While the server drains, every answer is the connection's last.
  const bool keep_alive = wants_keep_alive && !res.close && !s.draining;
  const answer_form form{version, keep_alive, head_only};
  const auto started = start_answer(c.stream, c.scratch, res, form, o);
  if (!started.done && !co_await finish_answer(c.stream, c.scratch, res, form, started, o))
    co_return next::close;
  co_return keep_alive ? next::keep_alive : next::linger;
}

}  // namespace

asio::awaitable<void> serve_connection(connection_settings& settings, idle_connections& idle,
                                       tcp::socket socket) {
  ++settings.open;
  struct counted {
    std::atomic<std::size_t>& open;
    ~counted() { --open; }
  } count{settings.open};
  beast::error_code ec;
  socket.set_option(tcp::no_delay(true), ec);
  // Answers are first written directly, without waiting for the socket (response_writer).
  socket.non_blocking(true, ec);
  if (ec) co_return;
  const auto remote = socket.remote_endpoint(ec);
  connection_state c{beast::tcp_stream(std::move(socket)), {}, {}, remote, idle};
  for (;;) {
    switch (co_await serve_one(settings, c)) {
      case next::keep_alive:
        c.answered = true;
        continue;
      case next::linger:
        co_await linger_close(c.stream);
        co_return;
      case next::close:
        co_return;
    }
  }
}

}  // namespace platform::http::detail
