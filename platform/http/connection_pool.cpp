/*
 * Each shard is a mutex over a map from key to a list of idle descriptors. The pool owns a
 * descriptor from put on, until take hands it out or the pool closes it. Both put and take work at
 * the back of a list, so the oldest entries gather at the front, where expiry begins.
 */
#include "platform/http/connection_pool.hpp"

#include <atomic>

#include <poll.h>
#include <unistd.h>

namespace platform::http::detail {

namespace {

// This thread's shard: threads are numbered in the order they first use a pool.
std::size_t own_shard() {
  static std::atomic<std::size_t> next{0};
  // A thread keeps its number for life, in every pool: the 17th gets 16 and shares shard 0 with
  // the first.
  thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed);
  return mine % connection_pool::shard_count;
}

}  // namespace

// Rounding up keeps a small limit from becoming none: 20 gives (20 + 15) / 16 = 2 per shard, 1
// gives 1, and 0 stays 0.
connection_pool::connection_pool(std::size_t max_idle_per_host, std::chrono::steady_clock::duration max_idle_time)
    : max_idle_per_shard_((max_idle_per_host + shard_count - 1) / shard_count), max_idle_time_(max_idle_time) {}

connection_pool::~connection_pool() {
  for (auto& s : shards_)
    for (auto& [key, entries] : s.idle)
      for (auto& e : entries) ::close(e.connection.fd);
}

std::optional<idle_connection> connection_pool::take_from(shard& s, const std::string& key) {
  std::vector<int> expired;
  std::optional<idle_connection> found;
  {
    std::lock_guard lock(s.mutex);
    auto it = s.idle.find(key);
    if (it == s.idle.end()) return std::nullopt;
    auto& entries = it->second;
    // The oldest sit at the front.
    const auto cutoff = std::chrono::steady_clock::now() - max_idle_time_;
    // Entries are stamped under this same lock, so the list is sorted by age and the scan may stop
    // at the first young one.
    std::size_t stale = 0;
    while (stale < entries.size() && entries[stale].since < cutoff) expired.push_back(entries[stale++].connection.fd);
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(stale));
    if (!entries.empty()) {
      found = entries.back().connection;
      entries.pop_back();
    }
  }
  for (int fd : expired) ::close(fd);
  return found;
}

bool peer_closed(int fd) {
  // The zero timeout makes this a probe that never waits. Hang-ups and errors are reported
  // unasked, and a failed poll (-1) counts as closed too.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) != 0;
}

std::size_t connection_pool::reap() {
  const auto cutoff = std::chrono::steady_clock::now() - max_idle_time_;
  std::size_t staying = 0;
  for (auto& s : shards_) {
    std::vector<int> gone;
    {
      std::lock_guard lock(s.mutex);
      for (auto& [key, entries] : s.idle) {
        std::erase_if(entries, [&](const entry& e) {
          const bool over = e.since < cutoff || peer_closed(e.connection.fd);
          if (over) gone.push_back(e.connection.fd);
          return over;
        });
        // Shards are locked one after another, so the total is no snapshot of one moment.
        staying += entries.size();
      }
    }
    for (int fd : gone) ::close(fd);
  }
  return staying;
}

std::optional<idle_connection> connection_pool::take(const std::string& key) {
  const std::size_t own = own_shard();
  for (std::size_t i = 0; i < shard_count; ++i)
    if (auto found = take_from(shards_[(own + i) % shard_count], key)) return found;
  return std::nullopt;
}

void connection_pool::put(const std::string& key, idle_connection connection) {
  if (max_idle_per_shard_ > 0) {
    shard& s = shards_[own_shard()];
    std::lock_guard lock(s.mutex);
    auto& entries = s.idle[key];
    if (entries.size() < max_idle_per_shard_) {
      entries.push_back({connection, std::chrono::steady_clock::now()});
      return;
    }
  }
  ::close(connection.fd);
}

}  // namespace platform::http::detail
