// The kinds of catalog resources as a page's language names them.
#pragma once

#include "pages/page_language.hpp"
#include "platform/tmpl/engine.hpp"

namespace pages {

// Enters {{resourceKinds}} for the templates parsed in language: every kind in the table's
// order as Word (the type word), Singular and Plural (its labels in the language) and
// InSentence (how a sentence names it: "data set", "Datensatz"), for pages
// that list the kinds and for the workflow editor, which reads them as JSON.
void RegisterKindFunctions(platform::tmpl::function_table& functions, const PageLanguage& language);

}  // namespace pages
