/*
 * Settles a page's language and keeps links and caches in step with it. The overload that takes
 * only the head decodes the query when it may name a language, then passes it to the other, which
 * gathers the three sources for choose_language. The choice's origin then decides which headers
 * add_language_vary lists.
 */
#include "platform/web/page_language.hpp"

#include <algorithm>

#include "platform/web/compression.hpp"
#include "platform/web/cookie.hpp"
#include "platform/web/request_context.hpp"

namespace platform::web {

namespace bhttp = http::beast::http;

std::string without_language(std::string_view target) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::string(target);
  const std::size_t hash = target.find('#', question);
  // Without a '#', hash is npos and the length stays huge, so substr stops at the end of target.
  const std::string_view query = target.substr(question + 1, hash - question - 1);
  std::string out(target.substr(0, question));
  // Stays '?' until a pair is kept: "/a?lang=de&x=1#t" becomes "/a?x=1#t", and "/a?lang=de"
  // becomes "/a".
  char joiner = '?';
  for (std::size_t from = 0; from <= query.size();) {
    const std::size_t end = std::min(query.find('&', from), query.size());
    const std::string_view pair = query.substr(from, end - from);
    if (!pair.empty() && pair.substr(0, pair.find('=')) != "lang") {
      out += joiner;
      out += pair;
      joiner = '&';
    }
    // When end is query.size(), this steps past it and ends the loop.
    from = end + 1;
  }
  if (hash != std::string_view::npos) out += target.substr(hash);
  return out;
}

i18n::language_choice page_language(const http::param_list& query,
                                    const bhttp::request_header<>& head,
                                    std::span<const std::string> languages) {
  const std::string* asked = first_value(query, "lang");
  const std::string cookie = cookie_value(head[bhttp::field::cookie], language_cookie);
  return i18n::choose_language(asked ? std::string_view(*asked) : std::string_view(), cookie,
                               head[bhttp::field::accept_language], languages);
}

i18n::language_choice page_language(const bhttp::request_header<>& head,
                                    std::span<const std::string> languages) {
  const std::string_view target = head.target();
  const std::size_t question = target.find('?');
  http::param_list query;
  // Most targets name no language: their query need not be decoded here.
  if (question != std::string_view::npos &&
      target.find("lang=", question) != std::string_view::npos) {
    // A failed decode leaves query empty and drops the error text, so the cookie and
    // Accept-Language still decide.
    std::string error;
    if (auto decoded = http::form_decode(target.substr(question + 1), error))
      query = std::move(*decoded);
  }
  return page_language(query, head, languages);
}

void add_language_vary(bhttp::fields& headers, const i18n::language_choice& choice,
                       std::size_t language_count) {
  using source = i18n::language_choice::source;
  // A choice made by the query is already part of the address, so caches keep it apart without
  // Vary.
  if (language_count < 2 || choice.from == source::query) return;
  if (choice.from == source::accept_language) add_vary(headers, "Accept-Language");
  // Added for Accept-Language choices too, since a later request with a language cookie could get
  // another page.
  add_vary(headers, "Cookie");
}

}  // namespace platform::web
