// The Redis sessions one server thread read lately, so that reading one again needs no round
// trip. Each thread has its own cache and its own invalidation feed (platform/redis), so
// nothing is locked; the feed tells of every change to a session key by anyone, and the cache
// is used only while the feed is live (it empties when the feed loses track).
//
// Why a hit is never older than what a browser saw written: before it looks, the cache drains
// what its feed's connection has received. In broadcast mode Redis collects the keys that the
// commands of one pass of its event loop changed and, at the end of the pass, queues their
// invalidations to the feeds, after the answers of that pass; it then writes its clients'
// output newest first, so the feeds' before the writer's answer. On one host the invalidation
// is therefore in this thread's socket before the writing instance has even read its answer,
// let alone answered the browser and received the browser's next request here. (A feed whose
// PING Redis answered earlier in the same pass, and a flush, which is announced while the
// command runs, get their output written after the answer, but still in the same round of
// writes, before Redis reads anything new: far sooner than a browser's next request.)
//
// A read from Redis that a change overtakes is not kept: an invalidation of the key (or of
// everything) while the read is under way spoils it, and so does a feed that stopped being live
// since the read went out.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/redis/invalidation_feed.hpp"

namespace platform::web {

namespace asio = boost::asio;

using session_values = std::map<std::string, std::string, std::less<>>;

struct cached_session {
  session_values content;
  std::chrono::system_clock::time_point created;
  std::chrono::steady_clock::time_point deadline;  // when Redis expires the key
};

class session_cache {
 public:
  session_cache(asio::any_io_executor executor, const redis::client_options& options,
                std::string key_prefix, std::size_t capacity);

  // The session under key, when the cache holds it, its feed is live and the key's TTL has
  // not run out; null otherwise. Valid until the cache is next used.
  const cached_session* find(const std::string& key);

  // A read of key from Redis, begun before its commands go out.
  class read {
   public:
    read(session_cache& cache, std::string key);
    ~read();
    read(const read&) = delete;
    read& operator=(const read&) = delete;
    // Keeps what the read found, unless a change overtook it.
    void keep(cached_session found);

   private:
    session_cache& cache_;
    std::string key_;
    std::uint64_t subscription_;  // of the feed when the read began; 0: not to be kept
  };

  // Drops what the cache holds of key (this thread changed it).
  void forget(const std::string& key);

 private:
  struct slot {
    cached_session session;
    std::list<std::string>::iterator position;
  };
  struct pending {
    std::size_t reads = 0;
    bool spoiled = false;  // changed while the reads were under way
  };

  void changed(std::string_view key);
  void anything_changed();

  std::size_t capacity_;
  std::unordered_map<std::string, slot> slots_;
  std::list<std::string> order_;  // least recently used first
  std::unordered_map<std::string, pending> pending_;
  redis::invalidation_feed feed_;  // last: its handlers use the members above
};

}  // namespace platform::web
