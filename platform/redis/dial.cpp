/*
 * Opens a TCP socket to a host and port as a race between dial_now(), which resolves, connects and
 * sets the socket up, and a timer. Failures travel as text in the returned variant, so a refused
 * connection ends the race at once instead of waiting for the timer. When the timer wins, the
 * unfinished dial is cancelled and the caller gets a timeout text.
 */
#include "platform/redis/dial.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/http/use_tuple.hpp"

namespace platform::redis {

namespace {

using tcp = asio::ip::tcp;
using platform::http::detail::use_tuple;
using namespace asio::experimental::awaitable_operators;

asio::awaitable<std::variant<tcp::socket, std::string>> dial_now(const address& where) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto [resolve_ec, endpoints] = co_await resolver.async_resolve(
      where.host, std::to_string(where.port), tcp::resolver::numeric_service, use_tuple);
  if (resolve_ec) co_return resolve_ec.message();
  tcp::socket socket(executor);
  auto [connect_ec, ignored] = co_await asio::async_connect(socket, endpoints, use_tuple);
  if (connect_ec) co_return connect_ec.message();
  // Without this, Nagle's algorithm could hold back a small command while earlier data waits for
  // its acknowledgement.
  socket.set_option(tcp::no_delay(true));
  co_return std::move(socket);
}

}  // namespace

asio::awaitable<std::variant<tcp::socket, std::string>> dial(const address& where,
                                                             std::chrono::milliseconds timeout) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(timeout);
  // The operators flatten the alternatives: a socket, an error text, or the timer first.
  auto dialed = co_await (dial_now(where) || timer.async_wait(asio::use_awaitable));
  if (auto* socket = std::get_if<tcp::socket>(&dialed)) co_return std::move(*socket);
  if (auto* error = std::get_if<std::string>(&dialed)) co_return std::move(*error);
  // Neither a socket nor an error text, so the timer ended the race.
  co_return "no connection within " + std::to_string(timeout.count()) + " ms";
}

}  // namespace platform::redis
