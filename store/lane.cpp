/*
 * Keeps idle connections under a mutex, reusing the last one returned first.
 */
#include "store/lane.hpp"

namespace store {

lane::lane(unsigned threads, connection_factory open) : open_(std::move(open)), threads_(threads) {}

// join waits for work already posted; the pool's own destructor would stop it and drop what hasn't
// started.
lane::~lane() { threads_.join(); }

std::unique_ptr<connection> lane::take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
  }
  // Opened outside the lock, so a slow connect holds up no other thread.
  return open_();
}

void lane::give_back(std::unique_ptr<connection> c) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(c));
}

}  // namespace store
