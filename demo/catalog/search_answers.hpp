// The demo's search answers, kept by word. Its records never change while it serves, so the
// answer to a word is built once and then sent as it is, with a strong validator (an ETag made
// from its bytes): a client that kept the answer can send that ETag back (If-None-Match) and
// is told 304 Not Modified instead of receiving the same bytes again.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "demo/catalog/catalog_store.hpp"
#include "platform/memo/recently_used.hpp"

namespace catalog_demo {

struct search_answer {
  std::string word;
  std::shared_ptr<const std::string> json;
  std::string etag;  // "\"<hash>-<length>\"", quotes included
};

// True when an If-None-Match header value names etag: "*", or a comma-separated list of
// entity tags one of which is etag (a "W/" prefix ignored, as the weak comparison that
// If-None-Match uses says).
bool none_match_names(std::string_view if_none_match, std::string_view etag);

class search_answers {
 public:
  explicit search_answers(const catalog_store& store);

  std::shared_ptr<const search_answer> find(std::string_view word);

 private:
  const catalog_store& store_;
  platform::memo::recently_used<search_answer> kept_;
};

}  // namespace catalog_demo
