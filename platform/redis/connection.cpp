/*
 * Opens a Redis connection and exchanges batches of commands for replies over it. Opening and
 * exchanging each have an unbounded coroutine that does the work and a public one that runs it
 * through within(), which races it against a timer. Failures come back as text, and an exchange
 * marks the connection usable again only after it has ended whole.
 */
#include "platform/redis/connection.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <exception>
#include <variant>

#include "platform/http/use_tuple.hpp"

namespace platform::redis {

namespace {

using tcp = asio::ip::tcp;
using platform::http::detail::use_tuple;
using namespace asio::experimental::awaitable_operators;

std::string where_text(const address& a) { return a.host + ":" + std::to_string(a.port); }

// The operation's result, or nullopt when the timeout passed first (the operation is then
// cancelled).
template <class T>
asio::awaitable<std::optional<T>> within(asio::awaitable<T> op, std::chrono::milliseconds timeout) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(timeout);
  // The operator cancels the loser and waits for it to finish, so the references the operation
  // holds, such as error and replies, are no longer in use when this returns.
  auto result = co_await (std::move(op) || timer.async_wait(asio::use_awaitable));
  // Index 1 means the timer finished first.
  if (result.index() == 1) co_return std::nullopt;
  co_return std::move(std::get<0>(result));
}

asio::awaitable<std::unique_ptr<connection>> open_unbounded(const connection_options& options,
                                                            std::string& error) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto [resolve_ec, endpoints] = co_await resolver.async_resolve(
      options.where.host, std::to_string(options.where.port), tcp::resolver::numeric_service,
      use_tuple);
  if (resolve_ec) {
    error = "redis " + where_text(options.where) + ": " + resolve_ec.message();
    co_return nullptr;
  }
  tcp::socket socket(executor);
  auto [connect_ec, ignored] = co_await asio::async_connect(socket, endpoints, use_tuple);
  if (connect_ec) {
    error = "redis " + where_text(options.where) + ": " + connect_ec.message();
    co_return nullptr;
  }
  // Commands are small; without this the system may hold one back until earlier data is
  // acknowledged.
  socket.set_option(tcp::no_delay(true));
  auto c = std::make_unique<connection>(std::move(socket));
  std::vector<command> greeting;
  // AUTH goes before SELECT because a server that requires a password refuses other commands until
  // then.
  if (!options.password.empty()) greeting.push_back({"AUTH", options.password});
  if (options.where.db != 0) greeting.push_back({"SELECT", std::to_string(options.where.db)});
  // Without a password and with database 0 nothing is sent, so a successful connect alone counts
  // as open.
  if (greeting.empty()) co_return c;
  std::vector<reply> replies;
  // The deadline of the caller bounds this exchange too.
  error = co_await c->exchange(greeting, replies, std::chrono::hours(1));
  // Replies arrive in the order of the commands, so index i names the command that failed; the
  // first failure ends the loop. A refused AUTH or SELECT is an answer to exchange(), so it has to
  // be looked for here.
  for (std::size_t i = 0; error.empty() && i < replies.size(); ++i) {
    // The answer to AUTH never echoes the password; it is safe to show.
    if (replies[i].is_error()) error = greeting[i][0] + ": " + replies[i].text;
  }
  if (!error.empty()) {
    error = "redis " + where_text(options.where) + ": " + error;
    co_return nullptr;
  }
  co_return c;
}

}  // namespace

asio::awaitable<std::unique_ptr<connection>> connection::open(const connection_options& options,
                                                              std::string& error) {
  auto opened = co_await within(open_unbounded(options, error), options.connect_timeout);
  // An empty optional is the timeout. A null pointer inside a filled one is a failure that
  // open_unbounded has already described in error.
  if (!opened) {
    error = "redis " + where_text(options.where) + ": no connection within " +
            std::to_string(options.connect_timeout.count()) + " ms";
    co_return nullptr;
  }
  co_return std::move(*opened);
}

asio::awaitable<std::string> connection::exchange(const std::vector<command>& commands,
                                                  std::vector<reply>& replies,
                                                  std::chrono::milliseconds timeout) {
  // After a timeout or a broken read, answers to these commands may still arrive, and a later
  // exchange would take them for its own.
  usable_ = false;  // until the exchange is known to be whole
  auto done = co_await within(exchange_unbounded(commands, replies), timeout);
  timed_out_ = !done;
  if (!done) co_return "no answer within " + std::to_string(timeout.count()) + " ms";
  // Error answers from the server still leave the stream in step, so they do not make the
  // connection unusable.
  if (done->empty()) usable_ = true;
  co_return std::move(*done);
}

asio::awaitable<std::string> connection::exchange_unbounded(const std::vector<command>& commands,
                                                            std::vector<reply>& replies) {
  std::string out;
  // All commands go into one buffer and one write, so the batch costs one round trip. The buffer
  // lives in the coroutine's frame until the write has ended.
  for (const auto& c : commands) encode(c, out);
  auto [write_ec, written] = co_await asio::async_write(socket_, asio::buffer(out), use_tuple);
  if (write_ec) co_return "write: " + write_ec.message();
  replies.clear();
  replies.reserve(commands.size());
  std::array<char, 16 * 1024> buffer;
  try {
    // Replies already buffered are taken before the socket is read again. If a read brings two and
    // a half replies of three, two are stored, next() yields nothing, and another read completes
    // the third.
    while (replies.size() < commands.size()) {
      if (auto r = reader_.next()) {
        replies.push_back(std::move(*r));
        continue;
      }
      auto [read_ec, n] = co_await socket_.async_read_some(asio::buffer(buffer), use_tuple);
      // A server that closes the connection early ends up here too, since end of file is reported
      // as an error code.
      if (read_ec) co_return "read: " + read_ec.message();
      reader_.feed(buffer.data(), n);
    }
  } catch (const std::exception& e) {
    // An exception from the loop becomes error text, so usable_ stays false as for other failures.
    co_return e.what();
  }
  co_return std::string();
}

}  // namespace platform::redis
