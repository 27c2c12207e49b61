// Answers decoded lately, found again by their bytes. The pages of one search (its facets,
// sorts and pages) each ask the catalog and, while its records stay the same, receive the same
// answer: a large one is then decoded once and shared, read-only, by all of them. Only equal
// bytes of the same content type find an entry, so a page always shows the answer it received.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/error.hpp"

namespace swagger {

struct recent_answers_limits {
  std::size_t entries = 8;                // the most recently used are kept
  std::size_t largest = 4 * 1024 * 1024;  // larger answers are not kept
  std::size_t total = 8 * 1024 * 1024;    // the bytes of all kept answers (their records take
                                          // about twice as much again)
  std::chrono::steady_clock::duration keep = std::chrono::seconds(10);  // unused this long: gone
};

template <class T>
class recent_answers {
 public:
  using clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit recent_answers(recent_answers_limits limits = {},
                          clock now = [] { return std::chrono::steady_clock::now(); })
      : limits_(limits), now_(std::move(now)) {}

  // The answer that bytes of that content type decode to; on failure err is set and the value
  // holds what the decoder filled in.
  std::shared_ptr<const T> decoded(std::string_view bytes, std::string_view content_type,
                                   Error& err) {
    const bool keepable = bytes.size() <= std::min(limits_.largest, limits_.total);
    if (keepable) {
      if (auto found = find(bytes, content_type)) return found;
    }
    auto fresh = std::make_shared<T>();
    err = decode(*fresh, bytes, content_type);
    if (err || !keepable) return fresh;
    return keep(std::string(bytes), std::string(content_type), std::move(fresh));
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct entry {
    std::string bytes, content_type;
    std::shared_ptr<const T> value;
  };
  struct slot {
    std::shared_ptr<const entry> answer;
    std::chrono::steady_clock::time_point used;
  };

  std::shared_ptr<const T> find(std::string_view bytes, std::string_view content_type) {
    // Candidates are taken under the lock; their bytes, which never change, are compared
    // outside it.
    std::vector<std::shared_ptr<const entry>> candidates;
    {
      std::lock_guard lock(mutex_);
      drop_unused(now_());
      for (const slot& s : entries_)
        if (s.answer->bytes.size() == bytes.size()) candidates.push_back(s.answer);
    }
    for (const auto& c : candidates) {
      if (c->content_type != content_type || c->bytes != bytes) continue;
      std::lock_guard lock(mutex_);
      mark_used(c);
      return c->value;
    }
    return nullptr;
  }

  // Another request may have kept the same answer meanwhile: the first one kept serves both.
  std::shared_ptr<const T> keep(std::string bytes, std::string content_type,
                                std::shared_ptr<const T> value) {
    auto made = std::make_shared<const entry>(
        entry{std::move(bytes), std::move(content_type), std::move(value)});
    std::lock_guard lock(mutex_);
    for (const slot& s : entries_)
      if (s.answer->content_type == made->content_type && s.answer->bytes == made->bytes) {
        mark_used(s.answer);
        return s.answer->value;
      }
    bytes_ += made->bytes.size();
    entries_.push_front({made, now_()});
    while (entries_.size() > limits_.entries || bytes_ > limits_.total) pop_back();
    return made->value;
  }

  // Under the lock: moves the entry to the front, as used now.
  void mark_used(const std::shared_ptr<const entry>& e) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->answer == e) {
        it->used = now_();
        entries_.splice(entries_.begin(), entries_, it);
        return;
      }
  }

  // Under the lock: entries are in order of use, so the unused ones are at the back.
  void drop_unused(std::chrono::steady_clock::time_point now) {
    while (!entries_.empty() && now - entries_.back().used > limits_.keep) pop_back();
  }

  void pop_back() {
    bytes_ -= entries_.back().answer->bytes.size();
    entries_.pop_back();
  }

  const recent_answers_limits limits_;
  const clock now_;
  mutable std::mutex mutex_;
  std::list<slot> entries_;  // most recently used first
  std::size_t bytes_ = 0;    // of the answers in entries_
};

}  // namespace swagger
