// The application's templates, parsed once for each language its pages are offered in: a
// language's template functions (translations, number formats) may then be constants that
// parsing folds into the page, so a translated page renders as fast as the source one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/tmpl/engine.hpp"

namespace platform::web {

// Adds a language's own functions to a copy of the application's table.
using language_functions =
    std::function<void(tmpl::function_table& functions, std::size_t language)>;

class page_templates {
 public:
  // Parses every template of dir once per language (the first is the default), each with
  // functions plus what localize adds for it (nothing when localize is empty). False with an
  // error text when one cannot be parsed.
  bool load(const tmpl::function_table& functions, std::span<const std::string> languages,
            const language_functions& localize, const std::filesystem::path& dir,
            std::span<const std::string> extensions, std::string& error);

  std::span<const std::string> languages() const { return languages_; }
  // The set of a language by index; the default one for an index out of range.
  const tmpl::template_set& for_language(std::size_t language) const;
  // Enters "Lang", the language's tag, into a page's data unless it is there already.
  void add_language(tmpl::map& data, std::size_t language) const;

 private:
  struct localized {
    tmpl::function_table functions;  // the set refers to it
    std::optional<tmpl::template_set> templates;
  };
  std::vector<std::string> languages_;
  std::vector<std::unique_ptr<localized>> sets_;
};

}  // namespace platform::web
