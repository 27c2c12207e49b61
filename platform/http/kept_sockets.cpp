/*
 * Holds a short list of open sockets per io_context, each tagged with its pool and key. A socket
 * enters through keep and leaves through take, through reap, or at shutdown, which passes it on to
 * its pool. Pools are referenced weakly, so a kept socket does not keep its pool alive.
 */
#include "platform/http/kept_sockets.hpp"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>

#include <utility>

namespace platform::http::detail {

namespace {

// Compares owners rather than addresses, so an entry of a destroyed pool cannot match a new pool
// at the same address.
bool same_pool(const std::weak_ptr<connection_pool>& a, const std::shared_ptr<connection_pool>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

asio::execution_context::id kept_sockets::id;

kept_sockets::kept_sockets(asio::execution_context& context) : service(context) {}

std::optional<asio::ip::tcp::socket> kept_sockets::take(const std::shared_ptr<connection_pool>& pool,
                                                        std::string_view key) {
  std::vector<entry> expired;  // closed once the lock is let go
  std::optional<asio::ip::tcp::socket> found;
  {
    std::lock_guard lock(mutex_);
    const auto cutoff = std::chrono::steady_clock::now() - pool->max_idle_time();
    // Walks from newest to oldest: erase returns the neighbour already visited, and the next step
    // back reaches an older entry. The walk goes on after a match to collect expired ones.
    for (auto it = entries_.end(); it != entries_.begin();) {
      --it;
      if (it->key != key || !same_pool(it->pool, pool)) continue;
      if (it->since < cutoff) {
        expired.push_back(std::move(*it));
        it = entries_.erase(it);
      } else if (!found) {
        found.emplace(std::move(it->socket));
        it = entries_.erase(it);
      }
    }
  }
  return found;
}

bool kept_sockets::keep(const std::shared_ptr<connection_pool>& pool, std::string_view key,
                        asio::ip::tcp::socket& socket) {
  std::lock_guard lock(mutex_);
  // Checked before anything is moved, so on false the caller still has its socket.
  if (entries_.size() >= capacity) return false;
  entries_.push_back({pool, std::string(key), std::move(socket), std::chrono::steady_clock::now()});
  return true;
}

std::size_t kept_sockets::reap() {
  std::vector<entry> gone;  // closed once the lock is let go
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(entries_, [&](entry& e) {
    const auto pool = e.pool.lock();
    if (pool && now - e.since <= pool->max_idle_time() && !peer_closed(e.socket.native_handle()))
      return false;
    gone.push_back(std::move(e));
    return true;
  });
  return entries_.size();
}

void kept_sockets::shutdown() {
  std::vector<entry> leaving;
  {
    std::lock_guard lock(mutex_);
    leaving.swap(entries_);
  }
  // Sockets no pool takes over are closed when the list goes out of scope.
  for (auto& e : leaving)
    if (auto pool = e.pool.lock()) hand_to_pool(*pool, e.key, e.socket);
}

kept_sockets& kept_on(const asio::any_io_executor& executor) {
  return asio::use_service<kept_sockets>(asio::query(executor, asio::execution::context));
}

void hand_to_pool(connection_pool& pool, const std::string& key, asio::ip::tcp::socket& socket) {
  boost::system::error_code ec;
  // Asked before release, which leaves the socket without a descriptor; on failure the caller's
  // socket still owns the connection.
  const bool v6 = socket.local_endpoint(ec).address().is_v6();
  if (ec) return;
  const int fd = socket.release(ec);
  if (!ec) pool.put(key, {fd, v6});
}

}  // namespace platform::http::detail
