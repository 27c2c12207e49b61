// Warnings about a fault that recurs: the first goes out at once, then one per interval at
// most, naming how many were held back.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>

namespace platform::log {

class rate_limited_warning {
 public:
  explicit rate_limited_warning(std::chrono::steady_clock::duration interval) : interval_(interval) {}

  // request_id: of the request that met the fault, written with the line.
  void warn(std::string_view message, std::string_view request_id = {});
  // The fault is over: the next warning goes out at once.
  void reset();

 private:
  std::chrono::steady_clock::duration interval_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_;
  std::size_t held_back_ = 0;
};

}  // namespace platform::log
