/*
 * Decides under the mutex whether a warning is due, then formats and writes it after unlocking, so
 * slow output never blocks other callers' decisions.
 */
#include "platform/log/rate_limited.hpp"

#include <string>

#include "platform/log/log.hpp"

namespace platform::log {

void rate_limited_warning::warn(std::string_view message, std::string_view request_id) {
  const auto now = std::chrono::steady_clock::now();
  std::size_t held_back = 0;
  {
    std::lock_guard lock(mutex_);
    if (last_ && now - *last_ < interval_) {
      ++held_back_;
      return;
    }
    // Moves only when a line is written: with a 10 s interval, warnings at 0, 3, 7 and 12 s give
    // two lines, the second naming 2.
    last_ = now;
    held_back = held_back_;
    held_back_ = 0;
  }
  std::string line(message);
  if (held_back > 0) line += " (" + std::to_string(held_back) + " more since the last warning)";
  write_for_request(level::warning, request_id, line);
}

void rate_limited_warning::reset() {
  std::lock_guard lock(mutex_);
  last_.reset();
  held_back_ = 0;
}

}  // namespace platform::log
