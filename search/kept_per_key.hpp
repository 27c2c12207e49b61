// What an answer works out for each of the first few keys that ask for it (a search's words, a
// page's languages), kept as long as the answer. Pages find it without a lock (pages of one
// search on every thread read it at once) and hold no share of it: the answer they hold keeps
// it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace search {

template <class T, std::size_t N>
class KeptPerKey {
 public:
  KeptPerKey() = default;
  KeptPerKey(const KeptPerKey&) = delete;
  KeptPerKey& operator=(const KeptPerKey&) = delete;

  // The value whose key() equals key, made by make() (a std::unique_ptr<const T>) on the first
  // call for key; null once as many other keys have theirs (the caller then makes its own).
  template <class Key, class Make>
  const T* For(const Key& key, Make make) const {
    for (const auto& slot : kept_) {
      const T* kept = slot.load(std::memory_order_acquire);
      if (!kept) break;
      if (kept->key() == key) return kept;
    }
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < N; ++i) {
      // Another page may have filled a slot since.
      if (const T* kept = kept_[i].load(std::memory_order_relaxed)) {
        if (kept->key() == key) return kept;
        continue;
      }
      owned_[i] = make();
      kept_[i].store(owned_[i].get(), std::memory_order_release);
      return owned_[i].get();
    }
    return nullptr;
  }

 private:
  // Filled in order and never emptied; mutex_ is taken only to fill one.
  mutable std::array<std::atomic<const T*>, N> kept_{};
  mutable std::array<std::unique_ptr<const T>, N> owned_;
  mutable std::mutex mutex_;
};

}  // namespace search
