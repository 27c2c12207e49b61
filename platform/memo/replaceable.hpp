// One shared, read-only value that a writer replaces whole while readers go on with the one
// they took. A mutex is held only to copy or swap the pointer (the replaced value is released
// after it): libstdc++ 12's std::atomic<std::shared_ptr> guards the pointer with a lock bit
// that ThreadSanitizer cannot follow; a mutex every tool can check.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace platform::memo {

template <class T>
class replaceable {
 public:
  explicit replaceable(std::shared_ptr<const T> initial = nullptr) : value_(std::move(initial)) {}

  std::shared_ptr<const T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(std::shared_ptr<const T> replacement) {
    std::lock_guard lock(mutex_);
    value_.swap(replacement);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
};

}  // namespace platform::memo
