// In-memory sessions, created lazily: a request that stores nothing gets no session.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform::web {

using session_clock = std::function<std::chrono::steady_clock::time_point()>;

struct session_options {
  std::string cookie_name = "zuscoutsession";
  bool secure_cookie = false;                    // add the Secure attribute
  std::chrono::seconds max_idle{3600};           // an idle session is gone at its next use
  std::chrono::seconds max_lifetime{12 * 3600};  // and so is one this old, however busy
  std::chrono::seconds sweep_interval{3600};
  std::size_t max_sessions = 100000;  // past this the longest-idle go first
  session_clock clock = [] { return std::chrono::steady_clock::now(); };
};

class session_store;

// One request's view of its browser's session. Reads do not create a session; the first
// write does (and the response then carries the cookie).
class session {
 public:
  session(session_store& store, std::string id_from_cookie);

  std::optional<std::string> get(std::string_view key);
  void set(std::string_view key, std::string value);
  void erase(std::string_view key);
  // Gives the session a fresh id, keeping its content (after sign-in).
  void regenerate_id();
  // Marks the session, created empty if need be, as one that is never evicted to make room
  // for an unmarked one (a signed-in session, say).
  void protect();
  // Ends the session on the server; the answer expires the browser's cookie.
  void destroy();

  // The Set-Cookie value to send, when the id changed, the session was created or destroyed.
  std::optional<std::string> cookie_to_set() const;

 private:
  session_store& store_;
  std::string id_;
  bool id_changed_ = false;
  bool destroyed_ = false;
};

class session_store {
 public:
  explicit session_store(session_options options = {});
  const session_options& options() const { return options_; }

  // Drops sessions past their idle limit or lifetime; the server calls it every sweep_interval.
  void sweep() { sweep(options_.clock()); }
  void sweep(std::chrono::steady_clock::time_point now);
  std::size_t size() const;

 private:
  friend class session;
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
  // Under the lock: a new entry under a fresh id, evicting the longest-idle past the bound.
  // An unprotected entry never evicts a protected one: with nothing else to evict it throws.
  std::pair<const std::string, entry>& create(values content, bool kept);
  void drop(std::unordered_map<std::string, entry>::iterator found);
  lru_list& order_of(const entry& e) { return e.kept ? kept_order_ : order_; }
  bool expired(const entry& e, std::chrono::steady_clock::time_point now) const;

  session_options options_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, entry> sessions_;
  lru_list order_, kept_order_;
};

// 128 random bits or more from the secure source, URL-safe base64 without padding.
std::string random_token(std::size_t bytes = 32);

}  // namespace platform::web
