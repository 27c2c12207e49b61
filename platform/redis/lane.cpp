/*
 * Shares one pipelined connection among the calls of one io_context. execute() appends encoded
 * commands to queued_ and a waiter to waiters_; write_queued() sends the bytes, read_from() parses
 * what comes back, and deliver() gives each answer to the front waiter. Redis answers in order, so
 * both queues must list the calls in the same order. Errors and missed deadlines end in
 * fail_all(), which drops the connection. client_state keeps the failure and retry state under a
 * mutex, as several threads may share it.
 */
#include "platform/redis/lane.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <exception>
#include <variant>

#include "platform/http/use_tuple.hpp"
#include "platform/log/log.hpp"
#include "platform/redis/dial.hpp"

namespace platform::redis {

namespace {

using tcp = asio::ip::tcp;
using platform::http::detail::use_tuple;
using clock = std::chrono::steady_clock;

}  // namespace

// A caller given probe = true must hand it back through answered() or failed(); otherwise probing_
// stays set and no further probe is let through. The first check takes no lock, so a healthy
// server costs one atomic load.
std::optional<std::string> client_state::turned_away(bool& probe) {
  probe = false;
  if (!faulted_.load(std::memory_order_relaxed)) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (!faulted_) return std::nullopt;
  if (probing_ || clock::now() < retry_at_) return last_error_;
  probing_ = probe = true;
  return std::nullopt;
}

void client_state::answered(bool probe) {
  if (!probe && !faulted_.load(std::memory_order_relaxed)) return;
  {
    std::lock_guard lock(mutex_);
    // A probe ends even when another call found the server back first.
    if (probe) probing_ = false;
    if (!faulted_) return;
    faulted_ = false;
    backoff_ = std::chrono::milliseconds(0);
  }
  warnings.reset();
  log::info("redis " + where() + " answers again");
}

void client_state::failed(const std::string& error, bool probe) {
  {
    std::lock_guard lock(mutex_);
    if (probe) probing_ = false;
    if (!faulted_) {
      faulted_ = true;
      backoff_ = options.first_retry;
    } else if (probe) {
      // Only a failed probe doubles the pause. With first_retry 100 ms and last_retry 1000 ms, ten
      // ordinary calls failing together leave it at 100; failed probes then make it 200, 400, 800,
      // 1000.
      backoff_ = std::min(backoff_ * 2, options.last_retry);
    }
    retry_at_ = clock::now() + backoff_;
    last_error_ = error;
  }
  warnings.warn(error);
}

std::string client_state::where() const {
  return options.where.host + ":" + std::to_string(options.where.port);
}

// One connection and what reads from it; the loops of a connection that failed stop when
// they see it is no longer the lane's current one.
struct lane::connection {
  explicit connection(tcp::socket s) : socket(std::move(s)) {}
  tcp::socket socket;
  reply_reader reader;
  bool writing = false;
};

lane::lane(asio::any_io_executor executor, std::shared_ptr<client_state> state)
    : executor_(std::move(executor)), state_(std::move(state)), watchdog_(executor_) {}

lane::~lane() {
  if (current_) {
    boost::system::error_code ec;
    current_->socket.close(ec);
  }
}

asio::awaitable<result> lane::execute(const std::vector<command>& commands) {
  result r;
  // A waiter expecting 0 answers would take the first answer of the call behind it.
  if (commands.empty()) co_return r;
  for (const auto& c : commands) encode(c, queued_);
  // The call waits as a plain handler in its waiter, resumed once its answers are in.
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(
      [&](asio::any_completion_handler<void()> done) {
        // r lives in this coroutine's frame, which stays suspended until done runs, so the pointer
        // holds. The deadline includes the time spent connecting.
        waiters_.push_back({commands.size(), &r, std::move(done),
                            clock::now() + state_->options.answer_timeout, {}});
        if (current_) {
          start_writing(current_);
        } else if (!connecting_) {
          connecting_ = true;
          asio::co_spawn(executor_, connect(), asio::detached);
        }
        if (!watching_) {
          watching_ = true;
          asio::co_spawn(executor_, watch(), asio::detached);
        }
      },
      asio::use_awaitable);
  co_return r;
}

asio::awaitable<void> lane::connect() {
  const auto& o = state_->options;
  auto dialed = co_await dial(o.where, o.connect_timeout);
  connecting_ = false;
  if (auto* error = std::get_if<std::string>(&dialed)) {
    fail_all(*error);
    co_return;
  }
  auto c = std::make_shared<connection>(std::move(std::get<tcp::socket>(dialed)));
  current_ = c;
  // The greeting goes out before anything queued meanwhile.
  std::string greeting;
  std::size_t greeting_answers = 0;
  if (!o.password.empty()) {
    encode({"AUTH", o.password}, greeting);
    ++greeting_answers;
  }
  if (o.where.db != 0) {
    encode({"SELECT", std::to_string(o.where.db)}, greeting);
    ++greeting_answers;
  }
  if (greeting_answers > 0) {
    // Bytes and waiter both go to the front: with a password and db 3, the first two answers go to
    // the greeting and the third to the oldest call.
    queued_.insert(0, greeting);
    waiters_.push_front({greeting_answers, nullptr, nullptr, clock::now() + o.connect_timeout, {}});
  }
  if (!queued_.empty()) start_writing(c);
  asio::co_spawn(executor_, read_from(std::move(c)), asio::detached);
}

asio::awaitable<void> lane::read_from(std::shared_ptr<connection> c) {
  std::array<char, 16 * 1024> buffer;
  for (;;) {
    auto [ec, n] = co_await c->socket.async_read_some(asio::buffer(buffer), use_tuple);
    // After fail_all() a new connection may be current; the old one's error must not fail the
    // calls waiting on that.
    if (c != current_) co_return;
    if (ec) {
      fail_all(ec == asio::error::eof ? "the server closed the connection" : "read: " + ec.message());
      co_return;
    }
    try {
      c->reader.feed(buffer.data(), n);
      while (c == current_) {
        auto r = c->reader.next();
        if (!r) break;
        deliver(std::move(*r));
      }
    } catch (const std::exception& e) {
      fail_all(e.what());
      co_return;
    }
  }
}

void lane::start_writing(const std::shared_ptr<connection>& c) {
  if (c->writing) return;
  // Until the write has taken the queue, later calls only add to it.
  c->writing = true;
  asio::co_spawn(executor_, write_queued(c), asio::detached);
}

asio::awaitable<void> lane::write_queued(std::shared_ptr<connection> c) {
  // Started in a call's turn, the write waits for the handlers ready now (the other requests
  // that a wake-up brought in), so their commands go out in the same write.
  co_await asio::post(executor_, asio::use_awaitable);
  while (c == current_ && !queued_.empty()) {
    // The write needs a buffer that stays unchanged, while execute() may append to queued_ during
    // it; the next round sends what was added.
    std::string batch;
    batch.swap(queued_);
    auto [ec, n] = co_await asio::async_write(c->socket, asio::buffer(batch), use_tuple);
    if (ec) {
      if (c == current_) fail_all("write: " + ec.message());
      break;
    }
  }
  c->writing = false;
}

void lane::deliver(reply r) {
  if (waiters_.empty()) {
    fail_all("an answer nobody asked for");
    return;
  }
  waiter& w = waiters_.front();
  if (!w.out && r.is_error()) {
    // AUTH or SELECT refused (the answer never echoes the password).
    fail_all(r.text);
    return;
  }
  w.replies.push_back(std::move(r));
  if (w.replies.size() < w.expected) return;
  if (w.out) w.out->replies = std::move(w.replies);
  // Comes before pop_front(), which destroys what w refers to.
  finish(w);
  waiters_.pop_front();
}

void lane::finish(waiter& w) {
  // Posted, not called: a caller resumed right here could call execute() and change the queues in
  // the middle of deliver() or fail_all().
  if (w.done) asio::post(executor_, [done = std::move(w.done)]() mutable { std::move(done)(); });
}

void lane::fail_all(const std::string& error) {
  if (current_) {
    boost::system::error_code ec;
    current_->socket.close(ec);
    current_.reset();
  }
  // These commands belong to the calls failed below; sent on the next connection, their answers
  // would have no waiter. Commands already written may still have run on the server.
  queued_.clear();
  auto failed = std::move(waiters_);
  waiters_.clear();
  const std::string text = "redis " + state_->where() + ": " + error;
  for (auto& w : failed) {
    if (!w.out) continue;
    // Answers received so far are dropped: a call with 2 of its 3 gets the error alone.
    w.out->error = text;
    finish(w);
  }
}

asio::awaitable<void> lane::watch() {
  while (!waiters_.empty()) {
    // Calls share one timeout and queue in time order, so the front call is due before those
    // behind it. If it is answered early, the timer still wakes at its old deadline, finds the new
    // front not due and is set again.
    watchdog_.expires_at(waiters_.front().deadline);
    co_await watchdog_.async_wait(use_tuple);
    if (!waiters_.empty() && waiters_.front().deadline <= clock::now()) {
      fail_all("no answer within " + std::to_string(state_->options.answer_timeout.count()) +
               " ms");
    }
  }
  watching_ = false;
}

}  // namespace platform::redis
