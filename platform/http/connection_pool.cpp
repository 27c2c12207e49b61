#include "platform/http/connection_pool.hpp"

#include <unistd.h>

namespace platform::http::detail {

connection_pool::connection_pool(std::size_t max_idle_per_host, std::chrono::steady_clock::duration max_idle_time)
    : max_idle_per_host_(max_idle_per_host), max_idle_time_(max_idle_time) {}

connection_pool::~connection_pool() {
  for (auto& [key, entries] : idle_)
    for (auto& e : entries) ::close(e.connection.fd);
}

std::optional<idle_connection> connection_pool::take(const std::string& key) {
  std::vector<int> expired;
  std::optional<idle_connection> found;
  {
    std::lock_guard lock(mutex_);
    auto it = idle_.find(key);
    if (it == idle_.end()) return std::nullopt;
    auto& entries = it->second;
    // The oldest sit at the front.
    const auto cutoff = std::chrono::steady_clock::now() - max_idle_time_;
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

void connection_pool::put(const std::string& key, idle_connection connection) {
  {
    std::lock_guard lock(mutex_);
    auto& entries = idle_[key];
    if (entries.size() < max_idle_per_host_) {
      entries.push_back({connection, std::chrono::steady_clock::now()});
      return;
    }
  }
  ::close(connection.fd);
}

}  // namespace platform::http::detail
