/*
 * Sends a caller's commands through the lane of its io_context and reports the outcome to the
 * state all lanes of this client share. That state is asked first, and may refuse the call with an
 * error before a lane is looked up.
 */
#include "platform/redis/client.hpp"

#include <boost/asio/this_coro.hpp>

#include "platform/redis/lane.hpp"
#include "platform/redis/per_context.hpp"

namespace platform::redis {

namespace {

std::atomic<std::uint64_t> next_client_id{1};

}  // namespace

client::client(client_options options)
    : state_(std::make_shared<client_state>(std::move(options))), id_(next_client_id++) {}

client::~client() = default;

asio::awaitable<result> client::execute(std::vector<command> commands) {
  // Filled in by turned_away and handed back with the outcome, so both calls concern the same
  // attempt.
  bool probe = false;
  if (auto error = state_->turned_away(probe)) {
    state_->warnings.warn(*error);
    co_return result{{}, std::move(*error)};
  }
  const auto executor = co_await asio::this_coro::executor;
  lane& l = of_context<lane>(executor, id_, [&] { return std::make_unique<lane>(executor, state_); });
  // commands is this coroutine's own parameter, so it outlives the lane's work on it.
  result r = co_await l.execute(commands);
  if (r.ok())
    state_->answered(probe);
  else
    state_->failed(r.error, probe);
  co_return r;
}

asio::awaitable<std::optional<std::string>> client::ping() {
  std::vector<command> ping{command{"PING"}};
  auto r = co_await execute(std::move(ping));
  if (!r.ok()) co_return r.error;
  // An ok result has one reply per command, so front() exists.
  if (r.replies.front().is_error()) co_return "redis: " + r.replies.front().text;
  co_return std::nullopt;
}

void client::report_fault(std::string_view message) { state_->warnings.warn(message); }

}  // namespace platform::redis
