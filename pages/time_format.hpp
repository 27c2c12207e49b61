// Moments as pages show them: when a workflow or one of its versions was saved.
#pragma once

#include <cstdint>

#include "pages/page_language.hpp"
#include "platform/tmpl/engine.hpp"

namespace pages {

// Enters {{dateTime .Saved}} for the templates parsed in language: a moment given as seconds
// since 1970 (UTC), to the minute and in UTC, as the language writes it
// (platform::i18n::locale_format::date_time).
void RegisterTimeFunctions(platform::tmpl::function_table& functions, const PageLanguage& language);

}  // namespace pages
