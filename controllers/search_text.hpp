// The search text of a request to the search page or the search API, read once for both.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/http/codec.hpp"
#include "platform/i18n/catalogs.hpp"

namespace controllers {

// The most bytes of search text (as UTF-8) a search takes; a longer one is refused before the
// catalog is asked. Every link of a result page repeats the text, so this bounds the page.
inline constexpr std::size_t kSearchTextLimit = 256;

struct SearchRequest {
  std::string Word;                  // the first "q", empty when there is none
  platform::http::param_list Query;  // the request's query with each "q" as valid UTF-8
};

// The request's search with every "q" made valid UTF-8 (each ill-formed part a U+FFFD), so
// that pages and answers hold only whole characters; nullopt when the word is longer than
// kSearchTextLimit bytes.
std::optional<SearchRequest> ReadSearchRequest(const platform::http::param_list& query);

// What a refused search is told (a source text, translated where a page shows it).
inline constexpr const char* kSearchTextTooLong = platform::i18n::N_(
    "The search text is longer than 256 bytes. Please search with fewer or shorter words.");

}  // namespace controllers
