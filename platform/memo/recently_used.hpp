// A few shared values kept while they are in use, for any thread: the most recently used
// first, at most `entries` of them and at most `weight` in all (each value weighs what its
// keeper says), each one gone once it has not been used for `keep`. A value is looked up with
// find, which matches under the lock (for cheap tests), or by taking the values kept and
// comparing them outside it (for costly ones), then marking the one taken as used.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::memo {

struct recently_used_limits {
  std::size_t entries = 8;
  std::size_t weight = static_cast<std::size_t>(-1);
  std::chrono::steady_clock::duration keep = std::chrono::seconds(10);
};

template <class V>
class recently_used {
 public:
  using clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit recently_used(recently_used_limits limits = {},
                         clock now = [] { return std::chrono::steady_clock::now(); })
      : limits_(limits), now_(std::move(now)) {}

  // The values kept now, most recently used first, once those unused for too long are gone.
  std::vector<std::shared_ptr<const V>> values() {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    while (!slots_.empty() && now - slots_.back().used > limits_.keep) pop_back();
    std::vector<std::shared_ptr<const V>> out;
    out.reserve(slots_.size());
    for (const slot& s : slots_) out.push_back(s.value);
    return out;
  }

  // The most recently used value that matches (match(value) is true, called under the lock, so
  // it must be cheap), marked as used now; null when none does.
  template <class Match>
  std::shared_ptr<const V> find(Match match) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    while (!slots_.empty() && now - slots_.back().used > limits_.keep) pop_back();
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if (match(*it->value)) {
        it->used = now;
        slots_.splice(slots_.begin(), slots_, it);
        return it->value;
      }
    return nullptr;
  }

  // Marks v as used now, when it is still kept.
  void used(const std::shared_ptr<const V>& v) {
    std::lock_guard lock(mutex_);
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if (it->value == v) {
        it->used = now_();
        slots_.splice(slots_.begin(), slots_, it);
        return;
      }
  }

  // Keeps v, unless a value kept meanwhile is the same (same(kept) is true): that one is then
  // marked as used and returned instead, so that both callers share it.
  template <class Same>
  std::shared_ptr<const V> keep(std::shared_ptr<const V> v, std::size_t weight, Same same) {
    std::lock_guard lock(mutex_);
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if (same(*it->value)) {
        it->used = now_();
        slots_.splice(slots_.begin(), slots_, it);
        return it->value;
      }
    weight_ += weight;
    slots_.push_front({v, weight, now_()});
    while (slots_.size() > limits_.entries || weight_ > limits_.weight) pop_back();
    return v;
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
  }

 private:
  struct slot {
    std::shared_ptr<const V> value;
    std::size_t weight;
    std::chrono::steady_clock::time_point used;
  };

  // Under the lock.
  void pop_back() {
    weight_ -= slots_.back().weight;
    slots_.pop_back();
  }

  const recently_used_limits limits_;
  const clock now_;
  mutable std::mutex mutex_;
  std::list<slot> slots_;  // most recently used first
  std::size_t weight_ = 0;
};

}  // namespace platform::memo
