// Answers decoded lately, found again by their bytes. The pages of one search (its facets,
// sorts and pages) each ask the catalog and, while its records stay the same, receive the same
// answer: a large one is then decoded once and shared, read-only, by all of them. Only equal
// bytes of the same content type find an entry, so a page always shows the answer it received.
//
// An answer that came with a strong validator (ETag) is also found by the request it answered:
// the next such request carries the validator (If-None-Match), and when the catalog answers 304
// Not Modified, it has said that its answer is these bytes, which are then not sent again.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/error.hpp"
#include "platform/memo/recently_used.hpp"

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
  struct entry {
    std::string bytes, content_type;
    std::shared_ptr<const T> value;
    std::string request, etag;  // what it answered, and its strong validator; empty: none
  };
  using clock = typename platform::memo::recently_used<entry>::clock;

  explicit recent_answers(recent_answers_limits limits = {},
                          clock now = [] { return std::chrono::steady_clock::now(); })
      : largest_(std::min(limits.largest, limits.total)),
        kept_({limits.entries, limits.total, limits.keep}, std::move(now)) {}

  // The answer that bytes of that content type decode to; on failure err is set and the value
  // holds what the decoder filled in. request and etag, when given, are what the answer
  // answered and its validator (see validator_for).
  std::shared_ptr<const T> decoded(std::string_view bytes, std::string_view content_type,
                                   Error& err, std::string_view request = {},
                                   std::string_view etag = {}) {
    const bool keepable = bytes.size() <= largest_;
    // Without a validator an answer is found by its bytes alone, whatever it answered.
    if (etag.empty()) request = {};
    std::shared_ptr<const T> value;
    if (keepable) {
      // The bytes kept never change, so they are compared outside the list's lock.
      for (const auto& kept : kept_.values())
        if (kept->bytes == bytes && kept->content_type == content_type) {
          if (kept->request == request && kept->etag == etag) {
            kept_.used(kept);
            return kept->value;
          }
          if (!value) value = kept->value;  // the same answer, for another request or validator
        }
    }
    if (!value) {
      auto fresh = std::make_shared<T>();
      err = decode(*fresh, bytes, content_type);
      if (err || !keepable) return fresh;
      value = std::move(fresh);
    }
    auto made = std::make_shared<const entry>(entry{std::string(bytes), std::string(content_type),
                                                    std::move(value), std::string(request),
                                                    std::string(etag)});
    // Another request may have kept the same answer meanwhile: the first one kept serves both.
    return kept_
        .keep(made, bytes.size(),
              [&](const entry& e) {
                return e.bytes == bytes && e.content_type == content_type &&
                       e.request == request && e.etag == etag;
              })
        ->value;
  }

  // The answer with a validator last used for this request, marked as used; null when none
  // is kept.
  std::shared_ptr<const entry> validator_for(std::string_view request) {
    if (request.empty()) return nullptr;
    return kept_.find([&](const entry& e) { return e.request == request; });
  }

  std::size_t size() const { return kept_.size(); }

 private:
  const std::size_t largest_;
  platform::memo::recently_used<entry> kept_;
};

}  // namespace swagger
