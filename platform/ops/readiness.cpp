/*
 * Runs readiness checks and lets many callers share one probe's result. In cached_probe::result a
 * caller returns the stored result, waits on a timer of its own, or becomes the one that probes;
 * the mutex guards that choice and the stored state, and is released before the probe runs.
 */
#include "platform/ops/readiness.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace platform::ops {

namespace asio = boost::asio;

asio::awaitable<std::string> failed_checks(const std::vector<named_check>& checks) {
  std::string out;
  for (const auto& c : checks) {
    // The checks run one after another, so their waiting times add up.
    if (auto reason = co_await c.check()) out += c.name + ": " + *reason + "\n";
  }
  co_return out;
}

cached_probe::cached_probe(readiness_check probe, std::chrono::steady_clock::duration fresh_for)
    : probe_(std::move(probe)), fresh_for_(fresh_for) {}

asio::awaitable<std::optional<std::string>> cached_probe::result() {
  std::shared_ptr<asio::steady_timer> wait;
  {
    std::lock_guard lock(mutex_);
    if (probed_at_ && std::chrono::steady_clock::now() - *probed_at_ < fresh_for_) co_return last_;
    if (running_) {
      // Awaiting the executor does not suspend the coroutine, so the mutex is not held across a
      // suspension.
      wait = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor,
                                                  asio::steady_timer::time_point::max());
      waiting_.push_back(wait);
    } else {
      running_ = true;
    }
  }
  if (wait) {
    // Released by the probe's end, posted to this coroutine's executor: it runs once this
    // wait has begun, on the same thread.
    co_await wait->async_wait(asio::as_tuple(asio::use_awaitable));
    std::lock_guard lock(mutex_);
    co_return last_;
  }
  // An exception here would leave running_ set and the waiters unreleased, hence the rule that
  // probes must not throw.
  auto outcome = co_await probe_();
  std::vector<std::shared_ptr<asio::steady_timer>> release;
  {
    std::lock_guard lock(mutex_);
    last_ = outcome;
    probed_at_ = std::chrono::steady_clock::now();
    running_ = false;
    release.swap(waiting_);
  }
  // A timer must not be used from two threads at once, so each is cancelled on its own executor;
  // the captured pointer keeps it alive until then.
  for (auto& timer : release) asio::post(timer->get_executor(), [timer] { timer->cancel(); });
  co_return outcome;
}

readiness_check cached(readiness_check probe, std::chrono::steady_clock::duration fresh_for) {
  auto shared = std::make_shared<cached_probe>(std::move(probe), fresh_for);
  return [shared]() { return shared->result(); };
}

}  // namespace platform::ops
