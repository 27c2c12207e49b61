// The template functions of a page's language: its texts and its numbers.
#pragma once

#include "pages/page_language.hpp"
#include "platform/tmpl/engine.hpp"

namespace pages {

// Enters into the table, for the templates parsed in language:
//   {{T "Search"}}: the text in the language. A constant: with a literal text the
//     translation is made once, when the template is parsed, and costs nothing per page.
//   {{N "%d resource" "%d resources" .Count}}: the form for the count, with the count (as the
//     language writes numbers) in place of its %d.
//   {{textPieces (T "%s of %s")}}: the pieces of a text between its %s markers, for a
//     sentence whose filled-in parts carry markup (a link, a span).
// and the functions of record_format.hpp, time_format.hpp and kind_labels.hpp in the language.
void RegisterLanguageFunctions(platform::tmpl::function_table& functions,
                               const PageLanguage& language);

}  // namespace pages
