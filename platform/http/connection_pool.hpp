// Idle keep-alive client connections, kept as bare descriptors per host:port so that any
// executor may take them up again and none outlives the io_context it was made on.
//
// The pool is split into shards, one per thread as far as they go: a thread returns its
// connections to its own shard and takes them from there first, so that threads do not queue
// for one lock on every request. Only when its shard has none for a host does it look in the
// others.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::http::detail {

// Whether an idle connection has something to read: its peer closed it, or sent something no
// request asked for; either way it is done.
bool peer_closed(int fd);

struct idle_connection {
  int fd = -1;
  bool v6 = false;
};

class connection_pool {
 public:
  // Each shard keeps up to max_idle_per_host / shard_count idle connections per host (rounded
  // up), so about max_idle_per_host in all; 0 keeps none.
  connection_pool(std::size_t max_idle_per_host, std::chrono::steady_clock::duration max_idle_time);
  ~connection_pool();
  connection_pool(const connection_pool&) = delete;
  connection_pool& operator=(const connection_pool&) = delete;

  // The most recently returned connection to key, if one is young enough.
  std::optional<idle_connection> take(const std::string& key);
  // Keeps the connection for reuse, or closes it when key has enough idle ones.
  void put(const std::string& key, idle_connection connection);

  // Closes the idle connections that are older than the idle time or that their peer closed
  // (peer_closed): a server that restarted leaves none of them in CLOSE-WAIT. Returns how many
  // stay.
  std::size_t reap();

  // Whether it keeps any idle connection, and for how long at most.
  bool keeps_idle() const { return max_idle_per_shard_ > 0; }
  std::chrono::steady_clock::duration max_idle_time() const { return max_idle_time_; }

  static constexpr std::size_t shard_count = 16;

 private:
  struct entry {
    idle_connection connection;
    std::chrono::steady_clock::time_point since;
  };
  struct shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<entry>> idle;
  };
  std::optional<idle_connection> take_from(shard& s, const std::string& key);

  const std::size_t max_idle_per_shard_;
  const std::chrono::steady_clock::duration max_idle_time_;
  std::array<shard, shard_count> shards_;
};

}  // namespace platform::http::detail
