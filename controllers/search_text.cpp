/*
 * Copies a request's query, repairs each search text in it and bounds the word meant for the
 * catalog.
 */
#include "controllers/search_text.hpp"

#include "platform/text/utf8.hpp"

namespace controllers {

std::optional<SearchRequest> ReadSearchRequest(const platform::http::param_list& query) {
  SearchRequest search{{}, query};
  bool first = true;
  for (auto& [key, v] : search.Query) {
    if (key != "q") continue;
    v = platform::text::repaired_utf8(v);
    if (first) search.Word = v;
    first = false;
  }
  // Measured after the repair, which can lengthen the text: one stray byte becomes a U+FFFD of
  // three bytes.
  if (search.Word.size() > kSearchTextLimit) return std::nullopt;
  return search;
}

}  // namespace controllers
