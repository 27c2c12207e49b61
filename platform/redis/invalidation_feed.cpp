/*
 * Keeps a subscription to Redis invalidation messages going and passes them to the owner's
 * handlers. run() repeats subscribe(), listen() and a pause. Once subscribed, bytes are read in
 * drain() alone, which listen() and the owner both call, so they reach one parser in order.
 * subscription_ ties these together: subscribe() sets it at the end of the handshake, and
 * lose_track() clears it when the connection fails or falls silent.
 */
#include "platform/redis/invalidation_feed.hpp"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <exception>
#include <variant>

#include "platform/http/use_tuple.hpp"
#include "platform/log/log.hpp"
#include "platform/redis/dial.hpp"

namespace platform::redis {

namespace {

using tcp = asio::ip::tcp;
using platform::http::detail::use_tuple;
using namespace asio::experimental::awaitable_operators;
using clock = std::chrono::steady_clock;

constexpr std::string_view channel = "__redis__:invalidate";

bool is_push(const reply& r, std::string_view kind) {
  return r.type == reply::kind::array && !r.elements.empty() && r.elements[0].text == kind;
}

}  // namespace

invalidation_feed::invalidation_feed(asio::any_io_executor executor, client_options options,
                                     std::string prefix, std::chrono::milliseconds bound,
                                     invalidation_handlers handlers)
    : executor_(std::move(executor)),
      options_(std::move(options)),
      prefix_(std::move(prefix)),
      bound_(bound),
      handlers_(std::move(handlers)) {
  asio::co_spawn(executor_, run(), asio::detached);
}

invalidation_feed::~invalidation_feed() {
  if (socket_) {
    boost::system::error_code ec;
    socket_->close(ec);
  }
}

std::uint64_t invalidation_feed::drain() {
  if (subscription_ == 0) return 0;
  std::array<char, 16 * 1024> buffer;
  for (;;) {
    boost::system::error_code ec;
    const std::size_t n = socket_->read_some(asio::buffer(buffer), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) break;
    if (ec) {
      lose_track(ec == asio::error::eof ? "the server closed the connection"
                                        : "read: " + ec.message());
      return 0;
    }
    try {
      reader_->feed(buffer.data(), n);
      while (auto message = reader_->next()) {
        last_heard_ = clock::now();
        handle(*message);
      }
    } catch (const std::exception& e) {
      lose_track(e.what());
      return 0;
    }
    // With 20000 bytes waiting, the first read fills all 16384 and the loop goes on; the second
    // gets 3616 and ends it without another read.
    if (n < buffer.size()) break;  // that was all the connection held
  }
  // Judged after reading, so a PING answer that lay in the socket while this thread was busy still
  // counts as heard.
  if (clock::now() - last_heard_ > bound_) {
    lose_track("no word from the server within " + std::to_string(bound_.count()) + " ms");
    return 0;
  }
  return subscription_;
}

asio::awaitable<void> invalidation_feed::run() {
  asio::steady_timer pause_timer(executor_);
  auto pause = options_.first_retry;
  for (;;) {
    if (auto error = co_await subscribe()) {
      lose_track(*error);
    } else {
      pause = options_.first_retry;
      co_await listen();
    }
    pause_timer.expires_after(pause);
    co_await pause_timer.async_wait(use_tuple);
    // With first_retry 100 ms and last_retry 300 ms, failures in a row wait 100, 200, 300, 300 ms.
    // A successful subscribe() starts this over.
    pause = std::min(pause * 2, options_.last_retry);
  }
}

asio::awaitable<std::optional<std::string>> invalidation_feed::subscribe() {
  auto dialed = co_await dial(options_.where, options_.connect_timeout);
  if (auto* error = std::get_if<std::string>(&dialed)) co_return std::move(*error);
  socket_.emplace(std::move(std::get<tcp::socket>(dialed)));
  // A fresh parser: half a message left from the previous connection would garble the first answer
  // of this one.
  reader_ = std::make_unique<reply_reader>();
  // One deadline for all the handshake's answers, counted after the dial, so the time the dial
  // took is extra.
  const auto deadline = clock::now() + options_.connect_timeout;

  std::string greeting;
  if (!options_.password.empty()) encode({"AUTH", options_.password}, greeting);
  // The id is what REDIRECT needs to point the messages back at this same connection.
  encode({"CLIENT", "ID"}, greeting);
  if (auto [ec, n] = co_await asio::async_write(*socket_, asio::buffer(greeting), use_tuple); ec)
    co_return "write: " + ec.message();
  if (!options_.password.empty()) {
    auto auth = co_await next_answer(deadline);
    if (!auth) co_return "no answer to AUTH";
    if (auth->is_error()) co_return auth->text;
  }
  auto id = co_await next_answer(deadline);
  if (!id || id->type != reply::kind::integer) co_return "no answer to CLIENT ID";

  // Tracking first: a connection in subscribed mode takes no other commands.
  command tracking{"CLIENT", "TRACKING", "on", "REDIRECT", std::to_string(id->integer), "BCAST"};
  if (!prefix_.empty()) {
    tracking.push_back("PREFIX");
    tracking.push_back(prefix_);
  }
  std::string requests;
  encode(tracking, requests);
  encode({"SUBSCRIBE", std::string(channel)}, requests);
  if (auto [ec, n] = co_await asio::async_write(*socket_, asio::buffer(requests), use_tuple); ec)
    co_return "write: " + ec.message();
  auto tracking_on = co_await next_answer(deadline);
  if (!tracking_on) co_return "no answer to CLIENT TRACKING";
  if (tracking_on->is_error()) co_return "CLIENT TRACKING refused: " + tracking_on->text;
  auto subscribed = co_await next_answer(deadline);
  if (!subscribed || !is_push(*subscribed, "subscribe")) co_return "no answer to SUBSCRIBE";

  // drain() relies on this: a blocking read_some() would stop the whole thread until Redis sent
  // something.
  socket_->non_blocking(true);
  last_failure_.clear();
  // Numbers are not reused: an owner that noted 1 and now sees 2 knows there was a gap, even if it
  // never saw 0.
  subscription_ = ++subscriptions_made_;
  // The bound counts from here; a time left from an earlier subscription could end this one at its
  // first drain().
  last_heard_ = clock::now();
  co_return std::nullopt;
}

asio::awaitable<std::optional<reply>> invalidation_feed::next_answer(clock::time_point deadline) {
  std::array<char, 4096> buffer;
  asio::steady_timer timer(executor_);
  timer.expires_at(deadline);
  for (;;) {
    try {
      // The parser comes before the socket: AUTH and CLIENT ID go out together, so one read may
      // have brought both answers, and waiting for more bytes would run into the deadline.
      if (auto r = reader_->next()) co_return r;
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
    auto got = co_await (socket_->async_read_some(asio::buffer(buffer), use_tuple) ||
                         timer.async_wait(use_tuple));
    if (got.index() != 0) co_return std::nullopt;
    auto [ec, n] = std::get<0>(got);
    if (ec) co_return std::nullopt;
    try {
      reader_->feed(buffer.data(), n);
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
  }
}

asio::awaitable<void> invalidation_feed::listen() {
  const std::string ping = [] {
    std::string encoded;
    encode({"PING"}, encoded);
    return encoded;
  }();
  // A bound of 2000 ms gives a PING every 500 ms; a bound of 3 ms would give 0 and a loop of
  // constant PINGs, hence at least 1 ms.
  const auto interval =
      std::max<std::chrono::milliseconds>(bound_ / 4, std::chrono::milliseconds(1));
  asio::steady_timer timer(executor_);
  auto ping_at = clock::now() + interval;
  while (subscription_ != 0) {
    timer.expires_at(ping_at);
    // Waits for readiness without taking bytes, so a drain() by the owner meanwhile does not
    // compete with a pending read.
    co_await (socket_->async_wait(tcp::socket::wait_read, use_tuple) ||
              timer.async_wait(use_tuple));
    if (drain() == 0) break;
    if (clock::now() >= ping_at) {
      ping_at = clock::now() + interval;
      auto [ec, n] = co_await asio::async_write(*socket_, asio::buffer(ping), use_tuple);
      // The owner's drain() may have lost track during the write; the closed socket's error is
      // then not reported a second time.
      if (ec && subscription_ != 0) lose_track("write: " + ec.message());
    }
  }
}

void invalidation_feed::handle(const reply& message) {
  // ["message", channel, keys], keys nil after a flush; anything else ("pong") is only a sign
  // of life.
  if (!is_push(message, "message") || message.elements.size() != 3) return;
  const reply& keys = message.elements[2];
  if (keys.type == reply::kind::array) {
    for (const auto& key : keys.elements) handlers_.changed(key.text);
  } else {
    handlers_.anything_changed();
  }
}

void invalidation_feed::lose_track(const std::string& why) {
  if (socket_) {
    boost::system::error_code ec;
    socket_->close(ec);
  }
  if (subscription_ != 0) {
    // Cleared before the handler runs, so a drain() called from it returns 0 instead of reading
    // the closed socket.
    subscription_ = 0;
    handlers_.anything_changed();
  } else if (why == last_failure_) {
    return;  // another attempt to subscribe failed as the one before: said already
  }
  last_failure_ = why;
  log::debug("redis " + options_.where.host + ":" + std::to_string(options_.where.port) +
             ": invalidations: " + why);
}

}  // namespace platform::redis
