/*
 * Turns a search word into the store's JSON answer, tags it with a hash of its bytes and keeps the
 * pair for later requests. A lookup asks the kept answers first and builds from the store only on
 * a miss. A separate matcher compares a client's header value with such a tag.
 */
#include "demo/catalog/search_answers.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/text/http_space.hpp"

namespace catalog_demo {

namespace {

// Words kept, and the bytes of their answers in all.
constexpr std::size_t kept_words = 64;
constexpr std::size_t kept_bytes = 64 * 1024 * 1024;

// FNV-1a over the bytes, with their length beside it.
std::string etag_of(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  // Reading unsigned bytes keeps values above 127 from being sign-extended into the upper bits of
  // h; the product wraps modulo 2^64, as the hash expects.
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  // With a 64-bit size the longest text is 2 quotes, 16 + 16 hex digits, a dash and the final
  // zero: 36 bytes.
  char text[48];
  std::snprintf(text, sizeof text, "\"%016llx-%zx\"", static_cast<unsigned long long>(h),
                bytes.size());
  return text;
}

}  // namespace

bool none_match_names(std::string_view if_none_match, std::string_view etag) {
  std::string_view rest = if_none_match;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view tag = platform::text::trim_http_space(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (tag == "*") return true;
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
}

search_answers::search_answers(const catalog_store& store)
    : store_(store), kept_({kept_words, kept_bytes, std::chrono::hours(24)}) {}

std::shared_ptr<const search_answer> search_answers::find(std::string_view word) {
  const auto same = [&](const search_answer& a) { return a.word == word; };
  if (auto kept = kept_.find(same)) return kept;
  auto json = std::make_shared<const std::string>(store_.search_json(word));
  auto made = std::make_shared<const search_answer>(
      search_answer{std::string(word), json, etag_of(*json)});
  return kept_.keep(made, json->size(), same);
}

}  // namespace catalog_demo
