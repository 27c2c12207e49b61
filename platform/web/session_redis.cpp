#include "platform/web/session_redis.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <charconv>
#include <vector>

#include "platform/redis/per_context.hpp"

namespace platform::web {

namespace {

using std::chrono::milliseconds;
using wall_time = std::chrono::system_clock::time_point;
using values = session_values;

constexpr std::string_view created_field = "created";
constexpr std::string_view value_prefix = "k:";
// A read refreshes the TTL once it has fallen by more than this share of the idle limit.
constexpr int refresh_share = 20;
// The sessions each server thread keeps at most.
constexpr std::size_t cache_capacity = 4096;
// How often the sessions gauge is brought up to date.
constexpr std::chrono::seconds session_count_interval{15};

std::atomic<std::uint64_t> next_store_id{1};

std::string field_of(std::string_view key) { return std::string(value_prefix) + std::string(key); }

std::optional<wall_time> parse_time(const std::string& text) {
  long long ms = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return wall_time(milliseconds(ms));
}

std::string time_text(wall_time t) {
  return std::to_string(std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count());
}

// The first error answer among replies (those inside EXEC's answer too); empty when none.
std::string first_error(const std::vector<redis::reply>& replies) {
  for (const auto& r : replies) {
    if (r.is_error()) return r.text;
    if (auto inner = first_error(r.elements); !inner.empty()) return inner;
  }
  return {};
}

}  // namespace

// A session as loaded from Redis, with what the request changed, written back by commit().
class redis_session final : public session_state {
 public:
  explicit redis_session(redis_session_store& store) : store_(store) {}
  redis_session(redis_session_store& store, std::string id, values content, wall_time created,
                milliseconds ttl_left)
      : store_(store),
        id_(std::move(id)),
        content_(std::move(content)),
        created_(created),
        ttl_left_(ttl_left) {}

  const std::string& id() const override { return id_; }

  std::optional<std::string> get(std::string_view key) override {
    auto found = content_.find(key);
    if (found == content_.end()) return std::nullopt;
    return found->second;
  }

  void set(std::string_view key, std::string value) override {
    if (id_.empty()) create();
    if (!whole_) changes_.insert_or_assign(std::string(key), value);
    content_.insert_or_assign(std::string(key), std::move(value));
  }

  void erase(std::string_view key) override {
    auto found = content_.find(key);
    if (found == content_.end()) return;
    content_.erase(found);
    if (!whole_) changes_.insert_or_assign(std::string(key), std::nullopt);
  }

  void regenerate_id() override {
    if (id_.empty()) return;
    if (!whole_) stale_ids_.push_back(id_);
    id_ = random_token();
    whole_ = true;
    changes_.clear();
  }

  void protect() override {
    if (id_.empty()) create();
  }

  void destroy() override {
    if (!id_.empty() && !whole_) stale_ids_.push_back(id_);
    id_.clear();
    content_.clear();
    whole_ = false;
    changes_.clear();
  }

  asio::awaitable<bool> commit() override {
    std::vector<redis::command> writes;
    if (!stale_ids_.empty()) {
      redis::command del{"DEL"};
      for (const auto& id : stale_ids_) del.push_back(store_.key_of(id));
      writes.push_back(std::move(del));
    }
    if (!id_.empty()) add_writes(writes);
    if (writes.empty()) co_return true;
    const bool atomic = writes.size() > 1;
    if (atomic) {
      writes.insert(writes.begin(), redis::command{"MULTI"});
      writes.push_back({"EXEC"});
    }
    auto r = co_await store_.client_.execute(std::move(writes));
    // Whether or not the writes were taken, what this thread holds of these keys is stale.
    auto& cache = store_.cache_here(co_await asio::this_coro::executor);
    for (const auto& id : stale_ids_) cache.forget(store_.key_of(id));
    if (!id_.empty()) cache.forget(store_.key_of(id_));
    if (!r.ok()) co_return false;
    std::string error = first_error(r.replies);
    if (error.empty() && atomic && r.replies.back().type != redis::reply::kind::array)
      error = "the session's transaction was not run";
    if (!error.empty()) {
      store_.client_.report_fault("redis: writing a session: " + error);
      co_return false;
    }
    co_return true;
  }

 private:
  void create() {
    id_ = random_token();
    content_.clear();
    created_ = store_.redis_.wall_clock();
    whole_ = true;
    changes_.clear();
  }

  // The writes of a live session: all of it when new or moved, else what changed, else a
  // TTL refresh when one is due.
  void add_writes(std::vector<redis::command>& writes) const {
    const auto& o = store_.options_;
    const std::string key = store_.key_of(id_);
    const auto left_of_life = std::chrono::duration_cast<milliseconds>(
        created_ + o.max_lifetime - store_.redis_.wall_clock());
    const milliseconds ttl = std::min<milliseconds>(o.max_idle, left_of_life);
    if (ttl <= milliseconds(0)) {
      // Past its lifetime while the request ran: nothing of it is to last.
      if (!whole_) writes.push_back({"DEL", key});
      return;
    }
    redis::command expire{"PEXPIRE", key, std::to_string(ttl.count())};
    if (whole_) {
      redis::command hset{"HSET", key, std::string(created_field), time_text(created_)};
      for (const auto& [k, v] : content_) {
        hset.push_back(field_of(k));
        hset.push_back(v);
      }
      writes.push_back(std::move(hset));
      writes.push_back(std::move(expire));
      return;
    }
    if (!changes_.empty()) {
      redis::command hset{"HSET", key}, hdel{"HDEL", key};
      for (const auto& [k, v] : changes_) {
        if (v) {
          hset.push_back(field_of(k));
          hset.push_back(*v);
        } else {
          hdel.push_back(field_of(k));
        }
      }
      if (hset.size() > 2) writes.push_back(std::move(hset));
      if (hdel.size() > 2) writes.push_back(std::move(hdel));
      writes.push_back(std::move(expire));
      return;
    }
    if (ttl - ttl_left_ > std::chrono::duration_cast<milliseconds>(o.max_idle) / refresh_share)
      writes.push_back(std::move(expire));
  }

  redis_session_store& store_;
  std::string id_;  // empty: no session
  values content_;
  wall_time created_;
  milliseconds ttl_left_{0};  // the key's TTL when the request opened it
  bool whole_ = false;        // new or moved in this request: written whole under id_
  // Of a session stored before: the keys set (with their value) or erased (none).
  std::map<std::string, std::optional<std::string>, std::less<>> changes_;
  std::vector<std::string> stale_ids_;  // ids whose keys are to go
};

redis_session_store::redis_session_store(session_options options, redis_session_options redis)
    : options_(std::move(options)),
      redis_(std::move(redis)),
      client_(redis_.client),
      id_(next_store_id++) {}

session_cache& redis_session_store::cache_here(const asio::any_io_executor& executor) {
  return redis::of_context<session_cache>(executor, id_, [&] {
    return std::make_unique<session_cache>(executor, redis_.client, redis_.key_prefix,
                                           cache_capacity);
  });
}

bool redis_session_store::past_lifetime(wall_time created) const {
  return redis_.wall_clock() - created >= options_.max_lifetime;
}

session redis_session_store::fresh() {
  return session(options_, std::make_unique<redis_session>(*this));
}

asio::awaitable<std::optional<session>> redis_session_store::open(std::string id_from_cookie) {
  const std::string key = key_of(id_from_cookie);
  auto& cache = cache_here(co_await asio::this_coro::executor);
  if (const cached_session* hit = cache.find(key)) {
    if (past_lifetime(hit->created)) co_return fresh();
    const auto left =
        std::chrono::duration_cast<milliseconds>(hit->deadline - std::chrono::steady_clock::now());
    co_return session(options_, std::make_unique<redis_session>(*this, std::move(id_from_cookie),
                                                                 hit->content, hit->created, left));
  }
  session_cache::read read(cache, key);
  const auto sent = std::chrono::steady_clock::now();
  std::vector<redis::command> reads{redis::command{"HGETALL", key}, redis::command{"PTTL", key}};
  auto r = co_await client_.execute(std::move(reads));
  if (!r.ok()) co_return std::nullopt;
  if (std::string error = first_error(r.replies); !error.empty()) {
    client_.report_fault("redis: reading a session: " + error);
    co_return std::nullopt;
  }
  const auto& fields = r.replies[0].elements;
  const long long ttl = r.replies[1].integer;  // -2: no such key; -1: no TTL
  values content;
  std::optional<wall_time> created;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& name = fields[i].text;
    if (name == created_field) {
      created = parse_time(fields[i + 1].text);
    } else if (name.rfind(value_prefix, 0) == 0) {
      content.emplace(name.substr(value_prefix.size()), fields[i + 1].text);
    }
  }
  // An unknown id, one whose hash lacks its creation time, or one past its lifetime is never
  // adopted: the first write makes a fresh session.
  if (!created || ttl == -2 || past_lifetime(*created)) co_return fresh();
  // Kept only with a TTL: its deadline is counted from before the read went out.
  if (ttl >= 0) read.keep({content, *created, sent + milliseconds(ttl)});
  co_return session(options_, std::make_unique<redis_session>(
                                  *this, std::move(id_from_cookie), std::move(content), *created,
                                  milliseconds(ttl < 0 ? 0 : ttl)));
}

asio::awaitable<std::optional<std::string>> redis_session_store::check() {
  return client_.ping();
}

asio::awaitable<std::optional<bool>> redis_session_store::use_once(std::string token,
                                                                   std::chrono::seconds ttl) {
  std::vector<redis::command> set;
  set.push_back({"SET", key_of("used:" + token), "1", "NX", "EX", std::to_string(ttl.count())});
  auto r = co_await client_.execute(std::move(set));
  if (!r.ok()) co_return std::nullopt;
  const redis::reply& answer = r.replies.at(0);
  if (answer.type == redis::reply::kind::nil) co_return false;
  if (answer.type == redis::reply::kind::status) co_return true;
  client_.report_fault(
      "redis: recording a used token: " +
      (answer.is_error() ? answer.text : std::string("an answer of another kind")));
  co_return std::nullopt;
}

asio::awaitable<bool> redis_session_store::count_sessions() {
  // The prefix is matched literally: its glob characters are escaped.
  std::string pattern;
  for (char c : redis_.key_prefix) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('*');
  std::size_t count = 0;
  std::string cursor = "0";
  do {
    std::vector<redis::command> scan{{"SCAN", cursor, "MATCH", pattern, "COUNT", "1000"}};
    auto answer = co_await client_.execute(std::move(scan));
    if (!answer.ok()) co_return false;
    const auto& r = answer.replies.at(0);
    if (r.type != redis::reply::kind::array || r.elements.size() != 2 ||
        r.elements[1].type != redis::reply::kind::array) {
      client_.report_fault("redis: unexpected answer to SCAN");
      co_return false;
    }
    cursor = r.elements[0].text;
    // Session ids are base64url: a key with a ':' after the prefix is a used:<token> mark.
    for (const auto& key : r.elements[1].elements)
      if (key.text.find(':', redis_.key_prefix.size()) == std::string::npos) ++count;
  } while (cursor != "0");
  counted_.store(count, std::memory_order_relaxed);
  co_return true;
}

asio::awaitable<void> redis_session_store::upkeep() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    co_await count_sessions();
    timer.expires_after(session_count_interval);
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
  }
}

}  // namespace platform::web
