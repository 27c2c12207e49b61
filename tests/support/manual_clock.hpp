// A clock a test moves by hand, so that what expires can be tested without waiting. It starts
// at the real clock's now and stands still until advanced. Copies share one time, which the
// server's threads may read while the test thread moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace test_support {

template <class Clock>
class manual_clock {
 public:
  using time_point = typename Clock::time_point;
  using duration = typename Clock::duration;

  time_point now() const { return time_point(duration(ticks_->load())); }
  void advance(duration by) const { *ticks_ += by.count(); }
  // The function to hand to the code under test in place of Clock::now.
  std::function<time_point()> reader() const {
    return [ticks = ticks_] { return time_point(duration(ticks->load())); };
  }

 private:
  std::shared_ptr<std::atomic<typename duration::rep>> ticks_ =
      std::make_shared<std::atomic<typename duration::rep>>(
          Clock::now().time_since_epoch().count());
};

using manual_steady_clock = manual_clock<std::chrono::steady_clock>;
using manual_wall_clock = manual_clock<std::chrono::system_clock>;

}  // namespace test_support
