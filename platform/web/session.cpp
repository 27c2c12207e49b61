/*
 * Keeps sessions in a map by id, with two lists of ids in order of use, one for protected entries
 * and one for the rest. Each entry holds an iterator to its own list node, so map and lists must
 * change together, under the store's mutex. A request's session passes its calls to a
 * memory_session, which takes the lock for each call and looks its entry up again by id, since
 * another request may have ended or evicted it in between. Cookies follow from comparing the id at
 * the end with the one found at opening.
 */
#include "platform/web/session.hpp"

#include <openssl/rand.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/text/base64.hpp"

namespace platform::web {

std::string random_token(std::size_t bytes) {
  // Keeps the 128-bit floor: a call asking for 8 bytes gets 16. The default of 32 gives 43
  // characters.
  if (bytes < 16) bytes = 16;
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) {
    throw std::runtime_error("the secure random source failed");
  }
  return text::base64url_encode(raw);
}

session_store::session_store(session_options options) : options_(std::move(options)) {}

std::size_t session_store::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

// Reaching a limit counts as passing it: with max_idle at 3600 seconds, an entry last used exactly
// 3600 seconds ago is expired.
bool session_store::expired(const entry& e, std::chrono::steady_clock::time_point now) const {
  return now - e.last_used >= options_.max_idle || now - e.created >= options_.max_lifetime;
}

// The caller holds the lock. The list node goes first, because its position is stored in the map
// entry that the second erase destroys.
void session_store::drop(std::unordered_map<std::string, entry>::iterator found) {
  order_of(found->second).erase(found->second.position);
  sessions_.erase(found);
}

void session_store::sweep(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  // The lifetime does not follow the order of use, so every entry is looked at.
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    // Taken before drop, which invalidates it; erasing from an unordered_map leaves the other
    // iterators valid.
    auto next = std::next(it);
    if (expired(it->second, now)) drop(it);
    it = next;
  }
}

// An expired entry is dropped here even if no sweep has run, so limits hold at every use. The
// pointer is good only while the lock is held.
session_store::entry* session_store::touch(const std::string& id) {
  if (id.empty()) return nullptr;
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return nullptr;
  const auto now = options_.clock();
  if (expired(found->second, now)) {
    drop(found);
    return nullptr;
  }
  found->second.last_used = now;
  auto& order = order_of(found->second);
  // Moves the node to the most recently used end without copying it, so the stored position stays
  // valid.
  order.splice(order.end(), order, found->second.position);
  return &found->second;
}

void session_store::make_room(bool kept) {
  // At least one, since with a limit of zero the loop below would go on to take the front of an
  // empty list.
  const std::size_t most = std::max<std::size_t>(options_.max_sessions, 1);
  if (!kept) {
    while (order_.size() >= most) drop(sessions_.find(order_.front()));
    return;
  }
  if (kept_order_.size() < most) return;
  // The lifetime does not follow the order of use: every protected entry is looked at.
  const auto now = options_.clock();
  // The iterator steps on before drop erases the node it pointed to.
  for (auto it = kept_order_.begin(); it != kept_order_.end();) {
    auto found = sessions_.find(*it++);
    if (expired(found->second, now)) drop(found);
  }
  if (kept_order_.size() >= most) {
    full_warning_.warn(
        "sessions: " + std::to_string(most) +
        " signed-in sessions are kept, the most session_max allows; a sign-in was refused");
    throw session_store_full();
  }
}

std::pair<const std::string, session_store::entry>& session_store::create(values content,
                                                                          bool kept) {
  // Comes before any change, so that when it throws session_store_full nothing has been added.
  make_room(kept);
  std::string id = random_token();
  while (sessions_.count(id) != 0) id = random_token();
  lru_list& order = kept ? kept_order_ : order_;
  order.push_back(id);
  const auto now = options_.clock();
  auto [it, inserted] = sessions_.emplace(
      std::move(id), entry{std::move(content), now, now, kept, std::prev(order.end())});
  return *it;
}

// A session of the memory store: every change is made in the store at once, under its lock.
class memory_session final : public session_state {
 public:
  // Opening already counts as a use: touch renews the idle time. With an unknown or expired id,
  // id_ stays empty.
  memory_session(session_store& store, std::string id_from_cookie) : store_(store) {
    std::lock_guard lock(store_.mutex_);
    // An id the store does not know is never adopted: the first write makes a fresh one.
    if (store_.touch(id_from_cookie)) id_ = std::move(id_from_cookie);
  }

  const std::string& id() const override { return id_; }

  std::optional<std::string> get(std::string_view key) override {
    std::lock_guard lock(store_.mutex_);
    auto* e = store_.touch(id_);
    if (!e) return std::nullopt;
    auto found = e->content.find(key);
    if (found == e->content.end()) return std::nullopt;
    return found->second;
  }

  void set(std::string_view key, std::string value) override {
    std::lock_guard lock(store_.mutex_);
    // An entry that expired or was evicted since opening is not revived: the value goes into a
    // new, unprotected session under a new id, without the old content.
    if (auto* e = store_.touch(id_)) {
      e->content.insert_or_assign(std::string(key), std::move(value));
      return;
    }
    session_store::values content;
    content.emplace(std::string(key), std::move(value));
    id_ = store_.create(std::move(content), false).first;
  }

  void erase(std::string_view key) override {
    std::lock_guard lock(store_.mutex_);
    if (auto* e = store_.touch(id_)) {
      auto found = e->content.find(key);
      if (found != e->content.end()) e->content.erase(found);
    }
  }

  void regenerate_id() override {
    std::lock_guard lock(store_.mutex_);
    auto* e = store_.touch(id_);
    if (!e) return;
    // The entry moves to a new id: the count stays, so nothing is evicted.
    auto node = store_.sessions_.extract(id_);
    std::string id = random_token();
    while (store_.sessions_.count(id) != 0) id = random_token();
    *node.mapped().position = id;
    // The id stands in two places, the list node and the map key, and both must match, since
    // make_room finds entries by the ids in the lists. Content, creation time and protection move
    // along unchanged, so a new id does not extend the lifetime.
    node.key() = id;
    store_.sessions_.insert(std::move(node));
    id_ = std::move(id);
  }

  void protect() override {
    std::lock_guard lock(store_.mutex_);
    auto* e = store_.touch(id_);
    if (!e) {
      id_ = store_.create({}, true).first;
      return;
    }
    if (e->kept) return;
    // Room is made first, so that a refusal leaves the session as it was; only expired
    // protected entries go, so e stays.
    store_.make_room(true);
    // Splicing between the lists keeps e->position valid. The flag must change along with it,
    // because order_of picks the list by kept, and drop would otherwise erase from the wrong one.
    store_.kept_order_.splice(store_.kept_order_.end(), store_.order_, e->position);
    e->kept = true;
  }

  void destroy() override {
    std::lock_guard lock(store_.mutex_);
    if (auto found = store_.sessions_.find(id_); found != store_.sessions_.end())
      store_.drop(found);
    // With the id empty, a later set or protect in the same request starts a new session.
    id_.clear();
  }

  asio::awaitable<bool> commit() override { co_return true; }

 private:
  session_store& store_;
  std::string id_;
};

asio::awaitable<std::optional<session>> session_store::open(std::string id_from_cookie) {
  co_return session(*this, std::move(id_from_cookie));
}

asio::awaitable<std::optional<std::string>> session_store::check() { co_return std::nullopt; }

asio::awaitable<void> session_store::upkeep() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    // The interval is set anew after each sweep. A wait that ends in an error, such as
    // cancellation, ends the loop.
    timer.expires_after(options_.sweep_interval);
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    sweep();
  }
}

session::session(session_store& store, std::string id_from_cookie)
    : session(store.options(), std::make_unique<memory_session>(store, std::move(id_from_cookie))) {}

// The options are kept by pointer and must outlive the session. opened_id_ is read from state_,
// which is declared before it and so is already initialised.
session::session(const session_options& options, std::unique_ptr<session_state> state)
    : options_(&options), state_(std::move(state)), opened_id_(state_->id()) {}

void session::destroy() {
  state_->destroy();
  destroyed_ = true;
}

std::optional<std::string> session::cookie_to_set() const {
  // For example, a request whose cookie id was unknown and that wrote nothing has an empty id at
  // both ends, so no cookie is sent. After destroy alone the id is empty and the cookie is expired
  // with Max-Age=0; after destroy and then set, the new id is sent as an ordinary cookie.
  const std::string& id = state_->id();
  // A session made or moved by this request, or one it ended and did not make anew.
  const bool id_changed = !id.empty() && id != opened_id_;
  const bool ended = destroyed_ && id.empty();
  if (!id_changed && !ended) return std::nullopt;
  const auto& o = *options_;
  std::string cookie = o.cookie_name + "=" + id + "; Path=/; ";
  if (ended) cookie += "Max-Age=0; ";
  cookie += "HttpOnly; SameSite=Lax";
  if (o.secure_cookie) cookie += "; Secure";
  return cookie;
}

}  // namespace platform::web
