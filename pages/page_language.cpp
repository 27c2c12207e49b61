/*
 * Supplies the page languages. Languages loads the catalogs and makes a PageLanguage for each one
 * that loaded, while SourceLanguage works without any.
 */
#include "pages/page_language.hpp"

#include <utility>

namespace pages {

std::span<const std::string> OfferedLanguages() {
  static const std::vector<std::string> tags{"en", "de", "fr"};
  return tags;
}

// An unknown tag is returned as the caller's own view, so it lives no longer than the caller's
// text.
std::string_view LanguageName(std::string_view tag) {
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}};
  for (const auto& [known, name] : names)
    if (known == tag) return name;
  return tag;
}

// numbers_ reads tag_, because tag has been moved from by then; tag_ must stay declared before it.
PageLanguage::PageLanguage(const platform::i18n::catalogs& texts, std::size_t index,
                           std::string tag)
    : texts_(&texts), index_(index), tag_(std::move(tag)), numbers_(tag_) {}

const PageLanguage& SourceLanguage() {
  static const platform::i18n::catalogs source;
  static const PageLanguage english(source, 0, "en");
  return english;
}

// Only the first marker is replaced; a pattern without one comes back unchanged.
std::string Fill(std::string_view pattern, std::string_view marker, std::string_view value) {
  const std::size_t at = pattern.find(marker);
  if (at == std::string_view::npos) return std::string(pattern);
  std::string out(pattern.substr(0, at));
  out += value;
  out += pattern.substr(at + marker.size());
  return out;
}

Languages::Languages(const std::filesystem::path& dir)
    : texts_(dir, "zuscout", OfferedLanguages()) {
  for (std::size_t i = 0; i < OfferedLanguages().size(); ++i) {
    if (!texts_.loaded(i)) continue;
    tags_.push_back(OfferedLanguages()[i]);
    // Each language keeps its catalog index i, which can differ from its position: without German,
    // French has index 2 but position 1.
    languages_.push_back(std::make_unique<PageLanguage>(texts_, i, OfferedLanguages()[i]));
  }
}

}  // namespace pages
