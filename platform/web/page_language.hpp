// The language a page is shown in, from its request: ?lang= (a link that names it), the lang
// cookie (the reader's choice), else Accept-Language.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/http/codec.hpp"
#include "platform/http/server.hpp"
#include "platform/i18n/negotiation.hpp"

namespace platform::web {

// The cookie that keeps a reader's choice of language.
inline constexpr std::string_view language_cookie = "lang";

// target (a path and query) without its lang parameters, the rest of the query as it was:
// the address of the same page in whatever language its reader chose.
std::string without_language(std::string_view target);

// query: the request's decoded query parameters.
i18n::language_choice page_language(const http::param_list& query,
                                    const http::beast::http::request_header<>& head,
                                    std::span<const std::string> languages);
// The same from the head alone (a query that cannot be decoded names no language).
i18n::language_choice page_language(const http::beast::http::request_header<>& head,
                                    std::span<const std::string> languages);

// Vary on what the choice read, when there is a choice to make.
void add_language_vary(http::beast::http::fields& headers, const i18n::language_choice& choice,
                       std::size_t language_count);

}  // namespace platform::web
