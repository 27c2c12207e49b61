// Readiness: named checks that each say whether a service the process needs answers.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::ops {

// Nothing when the service answers; else why not, in a few words.
using readiness_check = std::function<boost::asio::awaitable<std::optional<std::string>>()>;

struct named_check {
  std::string name;
  readiness_check check;
};

// The failures of the checks, one "name: reason" line each; empty when all of them pass.
boost::asio::awaitable<std::string> failed_checks(const std::vector<named_check>& checks);

// A check that runs its probe at most once per `fresh_for`: later callers get the cached
// result, and callers that come while a probe runs wait for that one instead of starting
// their own. The probe must not throw. Shared by every thread.
class cached_probe {
 public:
  cached_probe(readiness_check probe, std::chrono::steady_clock::duration fresh_for);

  boost::asio::awaitable<std::optional<std::string>> result();

 private:
  readiness_check probe_;
  std::chrono::steady_clock::duration fresh_for_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> probed_at_;
  std::optional<std::string> last_;
  bool running_ = false;
  // Each waiter's timer never expires by itself; the probe's end lets it go.
  std::vector<std::shared_ptr<boost::asio::steady_timer>> waiting_;
};

// cached_probe as a check for a readiness list.
readiness_check cached(readiness_check probe, std::chrono::steady_clock::duration fresh_for);

}  // namespace platform::ops
