// The idle client connections an io_context keeps open on itself for its next requests.
//
// An idle connection in the pool is a bare descriptor that any thread may take up: taking it
// registers it with that thread's reactor, and handing it back deregisters it again, a few
// system calls on every request. A thread's next request most often goes where its last one
// went, so each io_context first keeps a few of its idle connections as they are, ready for
// its own next requests; the rest go to the pool. When the io_context goes, they go to their
// pool too, or are closed when it is gone.
#pragma once

#include "platform/http/connection_pool.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http::detail {

namespace asio = boost::asio;

class kept_sockets : public asio::execution_context::service {
 public:
  static asio::execution_context::id id;
  static constexpr std::size_t capacity = 8;  // per io_context, all hosts together

  explicit kept_sockets(asio::execution_context& context);

  // The newest connection to key kept for pool that is younger than the pool's idle time;
  // older ones are closed.
  std::optional<asio::ip::tcp::socket> take(const std::shared_ptr<connection_pool>& pool,
                                            std::string_view key);
  // Keeps the connection for pool (moved from socket), or leaves it where it is and says false
  // when this io_context keeps enough.
  bool keep(const std::shared_ptr<connection_pool>& pool, std::string_view key,
            asio::ip::tcp::socket& socket);
  // Closes the kept connections that are older than their pool's idle time or that their peer
  // closed (connection_pool::reap); returns how many stay. Call on this io_context's thread.
  std::size_t reap();

 private:
  void shutdown() override;

  struct entry {
    std::weak_ptr<connection_pool> pool;
    std::string key;
    asio::ip::tcp::socket socket;
    std::chrono::steady_clock::time_point since;
  };
  std::mutex mutex_;
  std::vector<entry> entries_;  // the newest last
};

// The kept connections of the io_context an executor runs on.
kept_sockets& kept_on(const asio::any_io_executor& executor);

// Hands the connection to the pool as a bare descriptor that any thread may take up (closed
// when the pool keeps enough).
void hand_to_pool(connection_pool& pool, const std::string& key, asio::ip::tcp::socket& socket);

}  // namespace platform::http::detail
