// Which of the supported languages a request gets: an explicit choice (a link's ?lang=, then
// the lang cookie), else the browser's Accept-Language by RFC 4647 lookup, else the first.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::i18n {

// The supported language a language tag falls back to by lookup ("de-CH" -> "de"), compared
// without regard to case; nullopt when none does or the tag is malformed.
std::optional<std::size_t> lookup_language(std::string_view tag,
                                           std::span<const std::string> supported);

// Accept-Language's ranges in order of quality (ties in their order), each looked up; "*"
// stands for the first supported language that no range refuses (q=0). Malformed ranges and
// quality values are skipped. nullopt: nothing acceptable was supported.
std::optional<std::size_t> negotiate_language(std::string_view accept_language,
                                              std::span<const std::string> supported);

struct language_choice {
  std::size_t index = 0;
  // Where it came from, which says what the answer varies by: a link's choice varies by
  // nothing else, the cookie's by the cookie, the header's by the header and the cookie's
  // absence.
  enum class source { query, cookie, accept_language } from = source::accept_language;
};

// query_lang and cookie_lang are empty when absent; one naming no supported language is
// passed over.
language_choice choose_language(std::string_view query_lang, std::string_view cookie_lang,
                                std::string_view accept_language,
                                std::span<const std::string> supported);

}  // namespace platform::i18n
