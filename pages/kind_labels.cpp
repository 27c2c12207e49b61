/*
 * Gives templates the list of resource kinds with labels in the page's language.
 * RegisterKindFunctions enters the function, and KindsIn builds the list from the table of models.
 */
#include "pages/kind_labels.hpp"

#include <span>
#include <string>

#include "models/resource_kinds.hpp"

namespace pages {

namespace {

using platform::tmpl::static_text;
using platform::tmpl::value;

// A constant: made once, when a template that calls it is parsed.
value KindsIn(const PageLanguage& language, std::span<const value> args, std::string& error) {
  // Takes no arguments; with any given, it sets error and returns an empty value.
  if (!args.empty()) {
    error = "wrong number of args for resourceKinds: want 0 got " + std::to_string(args.size());
    return {};
  }
  const auto in = [&language](const std::string& text) {
    return value(std::string(language.T(text.c_str())));
  };
  platform::tmpl::list kinds;
  for (const auto& kind : models::ResourceKinds()) {
    // The type word stays untranslated, because paths and lookups depend on it.
    kinds.push_back(platform::tmpl::map{{"Word", static_text(kind.word)},
                                        {"Singular", in(kind.singular)},
                                        {"Plural", in(kind.plural)},
                                        {"InSentence", in(kind.inSentence)}});
  }
  return kinds;
}

}  // namespace

void RegisterKindFunctions(platform::tmpl::function_table& functions,
                           const PageLanguage& language) {
  // The lambda keeps a reference to language, which must therefore outlive each use of this
  // function.
  functions.add_constant("resourceKinds",
                         [&language](std::span<const value> args, std::string& error) {
                           return KindsIn(language, args, error);
                         });
}

}  // namespace pages
