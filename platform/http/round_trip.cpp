/*
 * Sends one request over a TCP connection and reads its answer, reusing an idle connection when
 * there is one. round_trip first tries a connection from take_idle, then a new one from dial, and
 * runs exchange on whichever it has. The exchange outcome steers what follows: whether the request
 * may be repeated, and whether the socket goes back for reuse or closes with its owner. Failures
 * travel as text rather than exceptions, worded by the helpers at the top. Head and body are only
 * viewed, so the caller must keep them alive until the coroutine ends.
 */
#include "platform/http/round_trip.hpp"

#include "platform/http/answer_body.hpp"
#include "platform/http/error_text.hpp"
#include "platform/http/kept_sockets.hpp"
#include "platform/http/use_tuple.hpp"

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace platform::http::detail {
namespace {

namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
// A longer header fails the parse, which read_error words as a malformed response.
constexpr std::uint32_t response_header_limit = 1024 * 1024;
constexpr std::uint64_t body_read_size = 64 * 1024;

// IPv6 addresses get brackets so that the port stays distinguishable: "[::1]:8080".
std::string endpoint_text(const tcp::endpoint& ep) {
  const auto a = ep.address();
  return (a.is_v6() ? "[" + a.to_string() + "]" : a.to_string()) + ":" + std::to_string(ep.port());
}

// "127.0.0.1:40000->127.0.0.1:8080", as read and write errors name a connection.
std::string connection_text(const tcp::socket& socket) {
  error_code ec;
  return endpoint_text(socket.local_endpoint(ec)) + "->" + endpoint_text(socket.remote_endpoint(ec));
}

std::string lookup_error(const error_code& ec) {
  if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again) return "no such host";
  return error_text(ec);
}

// Runs op against the timer; the first to finish cancels the other. The result starts with the
// completion order, so order[0] == 1 means the timer won. Cancelling the wait leaves the expiry
// time as it was, so one timer can bound several operations in turn.
template <class Op>
auto with_deadline(Op&& op, asio::steady_timer& deadline) {
  return asio::experimental::make_parallel_group(std::forward<Op>(op), deadline.async_wait(asio::deferred))
      .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
}

asio::awaitable<std::vector<tcp::endpoint>> resolve(const route& r, asio::steady_timer& deadline,
                                                    std::string& error) {
  error_code ec;
  // A host that is already an IP address needs no lookup.
  const auto literal = asio::ip::make_address(r.host, ec);
  if (!ec) co_return std::vector<tcp::endpoint>{{literal, r.port}};
  tcp::resolver resolver(co_await asio::this_coro::executor);
  auto [order, resolve_ec, results, timer_ec] = co_await with_deadline(
      resolver.async_resolve(r.host, std::to_string(r.port), tcp::resolver::numeric_service, asio::deferred),
      deadline);
  std::vector<tcp::endpoint> endpoints;
  // On a timeout or failure the list stays empty, so dial skips its loop and returns with this
  // error.
  if (order[0] == 1) {
    error = "dial tcp: lookup " + r.host + ": i/o timeout";
  } else if (resolve_ec || results.empty()) {
    error = "dial tcp: lookup " + r.host + ": " + (resolve_ec ? lookup_error(resolve_ec) : "no such host");
  } else {
    for (const auto& entry : results) endpoints.push_back(entry.endpoint());
  }
  co_return endpoints;
}

// Connects to the first address that answers, all within the connect timeout.
asio::awaitable<std::optional<tcp::socket>> dial(const transport& t, const route& r, std::string& error) {
  asio::steady_timer deadline(co_await asio::this_coro::executor);
  // Set once for the lookup and all attempts: with 10 s allowed and 4 s spent on the lookup, 6 s
  // remain for all addresses together.
  deadline.expires_after(t.connect_timeout);
  const auto endpoints = co_await resolve(r, deadline, error);
  tcp::socket socket(co_await asio::this_coro::executor);
  for (const auto& ep : endpoints) {
    error_code ec;
    // Closing drops the failed attempt, so async_connect opens the socket anew for the next
    // address, which may be of the other IP version.
    socket.close(ec);
    auto [order, connect_ec, timer_ec] = co_await with_deadline(socket.async_connect(ep, asio::deferred), deadline);
    if (order[0] == 1) {
      error = "dial tcp " + endpoint_text(ep) + ": i/o timeout";
      break;
    }
    if (!connect_ec) {
      ++t.connections_opened;
      socket.set_option(tcp::no_delay(true), ec);
      co_return std::move(socket);
    }
    // Overwritten by each failure, so the last address tried is the one reported.
    error = "dial tcp " + endpoint_text(ep) + ": connect: " + error_text(connect_ec);
  }
  co_return std::nullopt;
}

std::string read_error(const error_code& ec, const tcp::socket& socket) {
  if (ec == bhttp::error::end_of_stream || ec == asio::error::eof) return "EOF";
  if (ec == bhttp::error::partial_message) return "unexpected EOF";
  // Any other Beast HTTP error is recognised by its category. The two specific codes above share
  // that category and must be tested first.
  if (&ec.category() == &bhttp::make_error_code(bhttp::error::bad_method).category())
    return "malformed HTTP response: " + ec.message();
  return "read tcp " + connection_text(socket) + ": read: " + error_text(ec);
}

// Moves the body out of msg, so reusable has to be settled from msg and its parser independently
// of the body.
client_response to_response(bhttp::response<answer_body>& msg) {
  client_response res;
  res.status = msg.result_int();
  const auto reason = msg.reason();
  res.status_text = reason.empty() ? std::to_string(res.status) : std::to_string(res.status) + " " + std::string(reason);
  res.headers.reserve(static_cast<std::size_t>(std::distance(msg.begin(), msg.end())));
  for (const auto& field : msg) res.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  res.body = std::move(msg.body());
  return res;
}

struct exchange_outcome {
  client_result result;
  bool answer_started = false;  // some byte of the answer arrived
  bool reusable = false;        // the connection may serve another request
};

asio::awaitable<exchange_outcome> exchange(tcp::socket& socket, std::string_view head, std::string_view body,
                                           bool head_request) {
  exchange_outcome out;
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  if (auto [ec, n] = co_await asio::async_write(socket, buffers, use_tuple); ec) {
    out.result.error = "write tcp " + connection_text(socket) + ": write: " + error_text(ec);
    co_return out;
  }
  // Outlives the loop's parsers: bytes read beyond an interim answer are the start of the next
  // one.
  boost::beast::flat_buffer buffer;
  for (;;) {
    bhttp::response_parser<answer_body> p;
    p.header_limit(response_header_limit);
    p.body_limit(boost::none);
    // An answer to HEAD may state a Content-Length yet carries no body; without this the parser
    // would wait for one.
    p.skip(head_request);
    auto [ec, n] = co_await bhttp::async_read_header(socket, buffer, p, use_tuple);
    if (!ec && !p.is_done()) {
      // Beast reads as much as the buffer has room for, at least 512 bytes: room for the
      // body (within bounds) takes it in a few reads instead of one per 512 bytes. Made only
      // now, so a request still waiting for its answer holds no buffer.
      const std::uint64_t expected = p.content_length().value_or(body_read_size);
      // A stated length of 300 reserves 300 bytes; 5 MB, or no stated length, reserves 65536.
      buffer.reserve(static_cast<std::size_t>(std::min(expected, body_read_size)));
      std::tie(ec, n) = co_await bhttp::async_read(socket, buffer, p, use_tuple);
    }
    // Stays true across passes, so an interim answer alone already rules out a repeat.
    out.answer_started = out.answer_started || p.got_some() || buffer.size() > 0;
    if (ec) {
      out.result.error = read_error(ec, socket);
      co_return out;
    }
    auto& msg = p.get();
    // Interim answers (100 Continue) precede the real one.
    if (msg.result_int() / 100 == 1 && msg.result_int() != 101) continue;
    // An answer that ends only when the connection closes leaves nothing to reuse, and leftover
    // bytes would be taken for the start of the next answer.
    out.reusable = msg.keep_alive() && !p.need_eof() && buffer.size() == 0;
    out.result.response = to_response(msg);
    co_return out;
  }
}

// Kept open on this io_context when it has room, else handed to the pool.
void keep_for_reuse(const std::shared_ptr<connection_pool>& pool, const std::string& key, tcp::socket& socket) {
  if (!pool->keeps_idle() || kept_on(socket.get_executor()).keep(pool, key, socket)) return;
  hand_to_pool(*pool, key, socket);
}

std::optional<tcp::socket> take_idle(const std::shared_ptr<connection_pool>& pool, const std::string& key,
                                     const asio::any_io_executor& ex) {
  if (auto kept = kept_on(ex).take(pool, key)) return kept;
  auto idle = pool->take(key);
  if (!idle) return std::nullopt;
  tcp::socket socket(ex);
  error_code ec;
  // The pool hands out a bare descriptor, so the IP version has to come with it. If assign fails
  // the socket does not own the descriptor, which is why it is closed here.
  socket.assign(idle->v6 ? tcp::v6() : tcp::v4(), idle->fd, ec);
  if (ec) {
    ::close(idle->fd);
    return std::nullopt;
  }
  return socket;
}

}  // namespace

asio::awaitable<client_result> round_trip(const transport& t, const route& r, std::string_view head,
                                          std::string_view body, bool head_request) {
  const auto key = r.host + ":" + std::to_string(r.port);
  // An idle connection may have been closed by the server meanwhile: when it fails before
  // any answer arrives, the request goes once more over a new connection.
  if (auto socket = take_idle(t.pool, key, co_await asio::this_coro::executor)) {
    auto out = co_await exchange(*socket, head, body, head_request);
    // A failure after the answer began is returned as it is, since the server has already acted on
    // the request.
    if (out.result.ok() || out.answer_started) {
      if (out.reusable) keep_for_reuse(t.pool, key, *socket);
      co_return std::move(out.result);
    }
  }
  std::string error;
  auto socket = co_await dial(t, r, error);
  if (!socket) co_return client_result{std::nullopt, (r.via_proxy ? "proxyconnect tcp: " : "") + error};
  // No further attempt follows: whatever happens on the new connection is the result.
  auto out = co_await exchange(*socket, head, body, head_request);
  if (out.reusable) keep_for_reuse(t.pool, key, *socket);
  co_return std::move(out.result);
}

}  // namespace platform::http::detail
