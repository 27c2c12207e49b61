/*
 * Builds one template set per language and looks them up by index. The entries of languages_ and
 * sets_ share that index, and load must succeed before for_language is called.
 */
#include "platform/web/page_templates.hpp"

namespace platform::web {

bool page_templates::load(const tmpl::function_table& functions,
                          std::span<const std::string> languages,
                          const language_functions& localize, const std::filesystem::path& dir,
                          std::span<const std::string> extensions, std::string& error) {
  languages_.assign(languages.begin(), languages.end());
  if (languages_.empty()) languages_.push_back("en");
  sets_.clear();
  for (std::size_t i = 0; i < languages_.size(); ++i) {
    // Held by pointer so that functions keeps its address, which the set refers to, while sets_
    // grows.
    auto set = std::make_unique<localized>();
    set->functions = functions;
    if (localize) localize(set->functions, i);
    // Built only after localize has run, so parsing sees the language's own functions.
    set->templates.emplace(set->functions);
    if (!set->templates->load_directory(dir, extensions, error) || !set->templates->finish(error)) {
      if (languages_.size() > 1) error = languages_[i] + ": " + error;
      // One failing language discards the sets already parsed for the others.
      sets_.clear();
      return false;
    }
    sets_.push_back(std::move(set));
  }
  return true;
}

void page_templates::add_language(tmpl::map& data, std::size_t language) const {
  if (language >= languages_.size()) language = 0;
  if (data.find("Lang") == data.end())
    data.emplace("Lang", tmpl::static_text(languages_[language]));
}

const tmpl::template_set& page_templates::for_language(std::size_t language) const {
  return *sets_[language < sets_.size() ? language : 0]->templates;
}

}  // namespace platform::web
