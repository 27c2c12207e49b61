#include "platform/web/session.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/text/base64.hpp"

namespace platform::web {

std::string random_token(std::size_t bytes) {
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

void session_store::sweep(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  // The list is in order of last use, so the idle ones are at its front.
  while (!order_.empty()) {
    auto found = sessions_.find(order_.front());
    if (now - found->second.last_used < options_.max_idle) break;
    sessions_.erase(found);
    order_.pop_front();
  }
}

session_store::entry* session_store::touch(const std::string& id) {
  if (id.empty()) return nullptr;
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return nullptr;
  found->second.last_used = std::chrono::steady_clock::now();
  order_.splice(order_.end(), order_, found->second.position);
  return &found->second;
}

std::pair<const std::string, session_store::entry>& session_store::create(values content) {
  while (!order_.empty() && sessions_.size() >= std::max<std::size_t>(options_.max_sessions, 1)) {
    sessions_.erase(order_.front());
    order_.pop_front();
  }
  std::string id = random_token();
  while (sessions_.count(id) != 0) id = random_token();
  order_.push_back(id);
  auto [it, inserted] = sessions_.emplace(
      std::move(id),
      entry{std::move(content), std::chrono::steady_clock::now(), std::prev(order_.end())});
  return *it;
}

session::session(session_store& store, std::string id_from_cookie) : store_(store) {
  std::lock_guard lock(store_.mutex_);
  // An id the store does not know is never adopted: the first write makes a fresh one.
  if (store_.touch(id_from_cookie)) id_ = std::move(id_from_cookie);
}

std::optional<std::string> session::get(std::string_view key) {
  std::lock_guard lock(store_.mutex_);
  auto* e = store_.touch(id_);
  if (!e) return std::nullopt;
  auto found = e->content.find(key);
  if (found == e->content.end()) return std::nullopt;
  return found->second;
}

void session::set(std::string_view key, std::string value) {
  std::lock_guard lock(store_.mutex_);
  if (auto* e = store_.touch(id_)) {
    e->content.insert_or_assign(std::string(key), std::move(value));
    return;
  }
  session_store::values content;
  content.emplace(std::string(key), std::move(value));
  id_ = store_.create(std::move(content)).first;
  id_changed_ = true;
}

void session::erase(std::string_view key) {
  std::lock_guard lock(store_.mutex_);
  if (auto* e = store_.touch(id_)) {
    auto found = e->content.find(key);
    if (found != e->content.end()) e->content.erase(found);
  }
}

void session::regenerate_id() {
  std::lock_guard lock(store_.mutex_);
  auto* e = store_.touch(id_);
  if (!e) return;
  auto content = std::move(e->content);
  store_.order_.erase(e->position);
  store_.sessions_.erase(id_);
  id_ = store_.create(std::move(content)).first;
  id_changed_ = true;
}

std::optional<std::string> session::cookie_to_set() const {
  if (!id_changed_) return std::nullopt;
  const auto& o = store_.options();
  std::string cookie = o.cookie_name + "=" + id_ + "; Path=/; HttpOnly; SameSite=Lax";
  if (o.secure_cookie) cookie += "; Secure";
  return cookie;
}

}  // namespace platform::web
