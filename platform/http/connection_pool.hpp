// Idle keep-alive client connections, kept as bare descriptors per host:port so that any
// executor may take them up again and none outlives the io_context it was made on.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::http::detail {

struct idle_connection {
  int fd = -1;
  bool v6 = false;
};

class connection_pool {
 public:
  connection_pool(std::size_t max_idle_per_host, std::chrono::steady_clock::duration max_idle_time);
  ~connection_pool();
  connection_pool(const connection_pool&) = delete;
  connection_pool& operator=(const connection_pool&) = delete;

  // The most recently returned connection to key, if one is young enough.
  std::optional<idle_connection> take(const std::string& key);
  // Keeps the connection for reuse, or closes it when key has enough idle ones.
  void put(const std::string& key, idle_connection connection);

 private:
  struct entry {
    idle_connection connection;
    std::chrono::steady_clock::time_point since;
  };
  const std::size_t max_idle_per_host_;
  const std::chrono::steady_clock::duration max_idle_time_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<entry>> idle_;
};

}  // namespace platform::http::detail
