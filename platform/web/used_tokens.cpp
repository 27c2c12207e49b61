/*
 * Decides under one lock whether a token is new: a map holds each token's expiry, and a queue in
 * recording order picks what to drop once records lapse or the map is full.
 */
#include "platform/web/used_tokens.hpp"

namespace platform::web {

void used_tokens::forget_oldest() {
  // A token offered again after its record lapsed has a later record of its own.
  const auto& [until, oldest] = recorded_.front();
  if (auto found = until_.find(oldest); found != until_.end() && found->second == until)
    until_.erase(found);
  recorded_.pop_front();
}

bool used_tokens::first_use(std::string token, time_point now, std::chrono::seconds ttl) {
  std::lock_guard lock(mutex_);
  while (!recorded_.empty() && recorded_.front().first <= now) forget_oldest();
  auto found = until_.find(token);
  if (found != until_.end() && found->second > now) return false;
  // A lapsed token can still be found here, queued behind one with a longer ttl; it is renewed in
  // place, so nothing need be evicted.
  if (found == until_.end()) {
    while (!recorded_.empty() && until_.size() >= most_) forget_oldest();
    found = until_.emplace(token, now + ttl).first;
  }
  found->second = now + ttl;
  recorded_.emplace_back(now + ttl, std::move(token));
  return true;
}

}  // namespace platform::web
