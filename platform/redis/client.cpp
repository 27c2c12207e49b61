#include "platform/redis/client.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

#include "platform/log/log.hpp"

namespace platform::redis {

// The connections, as many slots as the pool holds; an empty slot connects when taken.
struct client::pool {
  using slot = std::unique_ptr<connection>;
  asio::experimental::channel<void(boost::system::error_code, slot)> slots;

  pool(asio::io_context& context, std::size_t size) : slots(context, size) {
    for (std::size_t i = 0; i < size; ++i) slots.try_send(boost::system::error_code{}, slot{});
  }
  asio::awaitable<slot> take() { co_return co_await slots.async_receive(asio::use_awaitable); }
  void give_back(slot s) {
    if (s && !s->usable()) s.reset();
    slots.try_send(boost::system::error_code{}, std::move(s));
  }
};

client::client(client_options options)
    : options_(std::move(options)),
      work_(context_.get_executor()),
      pool_(std::make_unique<pool>(context_, std::max<std::size_t>(options_.connections, 1))),
      warnings_(options_.warning_interval),
      thread_([this] { context_.run(); }) {}

client::~client() {
  context_.stop();
  thread_.join();
}

asio::awaitable<result> client::execute(std::vector<command> commands) {
  co_return co_await asio::co_spawn(context_, execute_here(std::move(commands)),
                                    asio::use_awaitable);
}

asio::awaitable<std::optional<std::string>> client::ping() {
  std::vector<command> ping{command{"PING"}};
  auto r = co_await execute(std::move(ping));
  if (!r.ok()) co_return r.error;
  if (r.replies.front().is_error()) co_return "redis: " + r.replies.front().text;
  co_return std::nullopt;
}

asio::awaitable<result> client::execute_here(std::vector<command> commands) {
  // While the server fails, only one caller at a time tries it, once the pause is over.
  auto turned_away = [this] {
    return faulted_ && (probing_ || std::chrono::steady_clock::now() < retry_at_);
  };
  if (turned_away()) {
    warnings_.warn(last_error_);
    co_return result{{}, last_error_};
  }
  auto slot = co_await pool_->take();
  // A caller that waited for a connection while the fault began does not wait for it again.
  if (turned_away()) {
    pool_->give_back(std::move(slot));
    warnings_.warn(last_error_);
    co_return result{{}, last_error_};
  }
  const bool probe = faulted_;
  if (probe) probing_ = true;
  result r = co_await attempt(commands, std::move(slot));
  if (probe) probing_ = false;
  if (r.ok()) {
    if (faulted_) {
      log::info("redis " + options_.where.host + ":" + std::to_string(options_.where.port) +
                " answers again");
      faulted_ = false;
      backoff_ = std::chrono::milliseconds(0);
      warnings_.reset();
    }
    co_return r;
  }
  if (!faulted_) {
    faulted_ = true;
    backoff_ = options_.first_retry;
  } else if (probe) {
    backoff_ = std::min(backoff_ * 2, options_.last_retry);
  }
  retry_at_ = std::chrono::steady_clock::now() + backoff_;
  last_error_ = r.error;
  warnings_.warn(r.error);
  co_return r;
}

asio::awaitable<result> client::attempt(const std::vector<command>& commands,
                                        std::unique_ptr<connection> slot) {
  const bool pooled = slot != nullptr;
  result r;
  for (int round = 0; round < 2; ++round) {
    if (!slot) {
      slot = co_await connection::open(options_, r.error);
      if (!slot) break;
    }
    r.error = co_await slot->exchange(commands, r.replies, options_.answer_timeout);
    if (r.ok()) break;
    r.error = "redis " + options_.where.host + ":" + std::to_string(options_.where.port) + ": " +
              r.error;
    // A pooled connection the server closed since (a restart, say) is replaced once; one that
    // ran out of time is not: the server is slow, not gone.
    const bool retry = round == 0 && pooled && !slot->timed_out();
    slot.reset();
    if (!retry) break;
  }
  pool_->give_back(std::move(slot));
  co_return r;
}

}  // namespace platform::redis
