// Sessions, created lazily: a request that stores nothing gets no session. A store keeps them:
// this process's memory (session_store, the default) or a shared one such as Redis, behind the
// session_backend interface. A request opens its session before the controller runs, works on
// it synchronously, and commits what changed before the answer goes out.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/log/rate_limited.hpp"
#include "platform/web/used_tokens.hpp"

namespace platform::web {

namespace asio = boost::asio;

using session_clock = std::function<std::chrono::steady_clock::time_point()>;

struct session_options {
  std::string cookie_name = "zuscoutsession";
  bool secure_cookie = false;                    // add the Secure attribute
  std::chrono::seconds max_idle{3600};           // an idle session is gone at its next use
  std::chrono::seconds max_lifetime{12 * 3600};  // and so is one this old, however busy
  std::chrono::seconds sweep_interval{3600};
  // Of each kind, anonymous and protected (signed-in): past it an anonymous one makes room by
  // the longest idle anonymous one; a protected one, once the expired are gone, is refused
  // (session_store_full), never made by evicting another.
  std::size_t max_sessions = 100000;
  session_clock clock = [] { return std::chrono::steady_clock::now(); };
};

// Thrown when a request needs its session and the store did not answer; the request cycle
// answers 503.
struct session_unavailable : std::runtime_error {
  session_unavailable() : std::runtime_error("the session store did not answer") {}

 protected:
  explicit session_unavailable(const char* why) : std::runtime_error(why) {}
};

// Thrown when a session is to be protected while the store holds as many protected ones as it
// keeps; answered as the store not answering.
struct session_store_full : session_unavailable {
  session_store_full()
      : session_unavailable("the session store holds as many signed-in sessions as it keeps") {}
};

// One request's hold on its browser's session, as its store keeps it.
class session_state {
 public:
  virtual ~session_state() = default;
  virtual const std::string& id() const = 0;  // empty: no session
  virtual std::optional<std::string> get(std::string_view key) = 0;
  // Creates the session under a fresh id when there is none.
  virtual void set(std::string_view key, std::string value) = 0;
  virtual void erase(std::string_view key) = 0;
  virtual void regenerate_id() = 0;
  virtual void protect() = 0;
  virtual void destroy() = 0;
  // Makes the request's changes last; false when the store did not take them.
  virtual asio::awaitable<bool> commit() = 0;
};

class session_store;

// One request's view of its browser's session. Reads do not create a session; the first
// write does (and the response then carries the cookie).
class session {
 public:
  // A session of the memory store, opened at once.
  session(session_store& store, std::string id_from_cookie);
  session(const session_options& options, std::unique_ptr<session_state> state);

  std::optional<std::string> get(std::string_view key) { return state_->get(key); }
  void set(std::string_view key, std::string value) { state_->set(key, std::move(value)); }
  void erase(std::string_view key) { state_->erase(key); }
  // Gives the session a fresh id, keeping its content (after sign-in).
  void regenerate_id() { state_->regenerate_id(); }
  // Marks the session, created empty if need be, as one that is never evicted to make room
  // for another (a signed-in session, say). Throws session_store_full when the store keeps no
  // more such sessions.
  void protect() { state_->protect(); }
  // Ends the session on the server; the answer expires the browser's cookie.
  void destroy();

  // The Set-Cookie value to send, when the id changed, the session was created or destroyed.
  std::optional<std::string> cookie_to_set() const;

  // Writes what this request changed to the store (nothing to do in memory); false when the
  // store did not take it.
  asio::awaitable<bool> commit() { return state_->commit(); }

 private:
  const session_options* options_;
  std::unique_ptr<session_state> state_;
  std::string opened_id_;  // the id the session had when the request opened it
  bool destroyed_ = false;
};

// Where sessions live.
class session_backend {
 public:
  virtual ~session_backend() = default;
  virtual const session_options& options() const = 0;

  // The session a cookie's id names (empty when the store does not know it); nullopt when the
  // store did not answer.
  virtual asio::awaitable<std::optional<session>> open(std::string id_from_cookie) = 0;
  // The session of a request without a session cookie: empty until its first write.
  virtual session fresh() = 0;
  // The session a cookie names, opened without waiting where the store allows it (memory);
  // nullopt where it would mean a round trip.
  virtual std::optional<session> open_at_once(std::string id_from_cookie) = 0;

  // A cheap probe of the store for readiness checks: nullopt when it answers, else why not.
  virtual asio::awaitable<std::optional<std::string>> check() = 0;
  // The store's own upkeep while the server runs (the memory store's sweep); ends when its
  // executor stops.
  virtual asio::awaitable<void> upkeep() = 0;
  // The sessions held; 0 where the store does not count them here.
  virtual std::size_t size() const = 0;

  // Records token as used for ttl: true the first time it is offered, false while the record
  // lasts; nullopt when the store did not answer. Shared as the store's sessions are.
  virtual asio::awaitable<std::optional<bool>> use_once(std::string token,
                                                        std::chrono::seconds ttl) = 0;
};

// Sessions in this process's memory, bounded in number.
class session_store final : public session_backend {
 public:
  explicit session_store(session_options options = {});
  const session_options& options() const override { return options_; }

  asio::awaitable<std::optional<session>> open(std::string id_from_cookie) override;
  session fresh() override { return session(*this, ""); }
  std::optional<session> open_at_once(std::string id_from_cookie) override {
    return session(*this, std::move(id_from_cookie));
  }
  asio::awaitable<std::optional<std::string>> check() override;
  // Sweeps every sweep_interval.
  asio::awaitable<void> upkeep() override;

  // Drops sessions past their idle limit or lifetime.
  void sweep() { sweep(options_.clock()); }
  void sweep(std::chrono::steady_clock::time_point now);
  std::size_t size() const override;
  // Remembered here, as many as sessions are.
  asio::awaitable<std::optional<bool>> use_once(std::string token,
                                                std::chrono::seconds ttl) override {
    co_return used_.first_use(std::move(token), options_.clock(), ttl);
  }

 private:
  friend class memory_session;
  using values = std::map<std::string, std::string, std::less<>>;
  using lru_list = std::list<std::string>;  // ids, least recently used first
  struct entry {
    values content;
    std::chrono::steady_clock::time_point created, last_used;
    bool kept = false;  // protected: in kept_order_, else in order_
    lru_list::iterator position;
  };

  // Under the lock: the live entry for an id, marked as used now; null when unknown, idle
  // too long or too old (such an entry is dropped).
  entry* touch(const std::string& id);
  // Under the lock: a new entry under a fresh id, after make_room.
  std::pair<const std::string, entry>& create(values content, bool kept);
  // Under the lock: room for one more entry of its kind. An unprotected one takes the place of
  // the longest idle unprotected one; for a protected one the expired protected ones go, and
  // if none did it throws session_store_full.
  void make_room(bool kept);
  void drop(std::unordered_map<std::string, entry>::iterator found);
  lru_list& order_of(const entry& e) { return e.kept ? kept_order_ : order_; }
  bool expired(const entry& e, std::chrono::steady_clock::time_point now) const;

  session_options options_;
  log::rate_limited_warning full_warning_{std::chrono::minutes(1)};
  mutable std::mutex mutex_;
  std::unordered_map<std::string, entry> sessions_;
  lru_list order_, kept_order_;
  used_tokens used_{options_.max_sessions};
};

// 128 random bits or more from the secure source, URL-safe base64 without padding.
std::string random_token(std::size_t bytes = 32);

}  // namespace platform::web
