#include "pages/translation_functions.hpp"

#include <span>
#include <string>
#include <string_view>

#include "pages/kind_labels.hpp"
#include "pages/record_format.hpp"
#include "pages/time_format.hpp"

namespace pages {

namespace {

using platform::tmpl::value;

platform::tmpl::function Translate(const PageLanguage& language) {
  return [&language](std::span<const value> args, std::string& error) -> value {
    const std::string* text = args.size() == 1 ? args[0].if_string() : nullptr;
    if (!text) {
      error = "T: expected one text, got " + std::to_string(args.size()) + " arguments";
      return {};
    }
    return std::string(language.T(text->c_str()));
  };
}

platform::tmpl::function Counted(const PageLanguage& language) {
  return [&language](std::span<const value> args, std::string& error) -> value {
    const std::string* singular = args.size() == 3 ? args[0].if_string() : nullptr;
    const std::string* plural = args.size() == 3 ? args[1].if_string() : nullptr;
    const std::int64_t* n = args.size() == 3 ? args[2].if_int() : nullptr;
    if (!singular || !plural || !n) {
      error = "N: expected a singular text, a plural text and an integer";
      return {};
    }
    return Fill(language.N(singular->c_str(), plural->c_str(), *n), "%d",
                language.Numbers().integer(*n));
  };
}

// A translated sentence cut at its "%s" markers: the template writes what fills each marker,
// with its markup, between the pieces, so that the sentence stays one text to translate.
value Pieces(std::span<const value> args, std::string& error) {
  const std::string* text = args.size() == 1 ? args[0].if_string() : nullptr;
  if (!text) {
    error = "textPieces: expected one text";
    return {};
  }
  platform::tmpl::list pieces;
  std::string_view rest = *text;
  for (std::size_t at; (at = rest.find("%s")) != std::string_view::npos; rest.remove_prefix(at + 2))
    pieces.emplace_back(std::string(rest.substr(0, at)));
  pieces.emplace_back(std::string(rest));
  return pieces;
}

}  // namespace

void RegisterLanguageFunctions(platform::tmpl::function_table& functions,
                               const PageLanguage& language) {
  functions.add_constant("T", Translate(language));
  functions.add_constant("N", Counted(language));
  functions.add_constant("textPieces", Pieces);
  RegisterFormatFunctions(functions, language);
  RegisterTimeFunctions(functions, language);
  RegisterKindFunctions(functions, language);
}

}  // namespace pages
