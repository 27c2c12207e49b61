// Tokens good for one use (a sign-in's state), remembered in this process's memory while each
// could still be offered.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::web {

class used_tokens {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  // At most `most` records at a time: past that the oldest goes first.
  explicit used_tokens(std::size_t most) : most_(most == 0 ? 1 : most) {}

  // true the first time token is offered, false while its record (ttl from then) lasts.
  bool first_use(std::string token, time_point now, std::chrono::seconds ttl);

 private:
  // Under the lock: drops the first record made.
  void forget_oldest();

  std::mutex mutex_;
  std::size_t most_;
  std::unordered_map<std::string, time_point> until_;
  std::deque<std::pair<time_point, std::string>> recorded_;  // in the order recorded
};

}  // namespace platform::web
