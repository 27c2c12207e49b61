/*
 * Keeps recently read sessions in a map of slots beside a list ordered by last use, each slot
 * holding its place in that list. Lookups and keeps drain the feed first, so invalidations already
 * received take effect before the slots are consulted. A read registers in the pending table
 * before its commands go out, and an invalidation marks it there, so that its result is dropped
 * when it comes to be kept.
 */
#include "platform/web/session_cache.hpp"

namespace platform::web {

session_cache::session_cache(asio::any_io_executor executor, const redis::client_options& options,
                             std::string key_prefix, std::size_t capacity)
    : capacity_(capacity),
      feed_(std::move(executor), options, std::move(key_prefix), options.answer_timeout,
            {[this](std::string_view key) { changed(key); }, [this] { anything_changed(); }}) {}

const cached_session* session_cache::find(const std::string& key) {
  // Draining comes before the lookup because its handlers erase slots, which would leave an
  // iterator taken earlier dangling.
  if (feed_.drain() == 0) return nullptr;
  auto found = slots_.find(key);
  if (found == slots_.end()) return nullptr;
  if (std::chrono::steady_clock::now() >= found->second.session.deadline) {
    order_.erase(found->second.position);
    slots_.erase(found);
    return nullptr;
  }
  order_.splice(order_.end(), order_, found->second.position);
  return &found->second.session;
}

session_cache::read::read(session_cache& cache, std::string key)
    : cache_(cache), key_(std::move(key)), subscription_(cache.feed_.drain()) {
  if (subscription_ != 0) ++cache_.pending_[key_].reads;
}

session_cache::read::~read() {
  if (subscription_ == 0) return;
  auto found = cache_.pending_.find(key_);
  // Overlapping reads of one key share an entry, so a spoiled mark lasts until the last of them
  // ends, even for a read begun after the change.
  if (--found->second.reads == 0) cache_.pending_.erase(found);
}

void session_cache::read::keep(cached_session found) {
  if (subscription_ == 0) return;
  // What the feed holds now may concern this key.
  if (cache_.feed_.drain() != subscription_ || cache_.pending_[key_].spoiled) return;
  auto& slots = cache_.slots_;
  if (auto old = slots.find(key_); old != slots.end()) {
    old->second.session = std::move(found);
    cache_.order_.splice(cache_.order_.end(), cache_.order_, old->second.position);
    return;
  }
  if (slots.size() >= cache_.capacity_) {
    // The slot goes first, while the list node still holds the key that names it.
    slots.erase(cache_.order_.front());
    cache_.order_.pop_front();
  }
  cache_.order_.push_back(key_);
  slots.emplace(key_, slot{std::move(found), std::prev(cache_.order_.end())});
}

void session_cache::forget(const std::string& key) { changed(key); }

void session_cache::changed(std::string_view key) {
  const std::string k(key);
  if (auto found = slots_.find(k); found != slots_.end()) {
    order_.erase(found->second.position);
    slots_.erase(found);
  }
  if (auto found = pending_.find(k); found != pending_.end()) found->second.spoiled = true;
}

void session_cache::anything_changed() {
  slots_.clear();
  order_.clear();
  // Entries are marked, not removed, because each read's destructor still looks its own up.
  for (auto& [key, p] : pending_) p.spoiled = true;
}

}  // namespace platform::web
