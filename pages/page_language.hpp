// The languages the portal's pages are offered in, and what one of them gives a page: its
// translated texts and its way of writing numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i18n/catalogs.hpp"
#include "platform/i18n/locale_format.hpp"

namespace pages {

// English, the language of the texts in the source, then German and French.
std::span<const std::string> OfferedLanguages();
// A language's name as it writes it ("Deutsch" for "de"), for the language menu; the tag
// itself for a language it does not know.
std::string_view LanguageName(std::string_view tag);

class PageLanguage {
 public:
  PageLanguage(const platform::i18n::catalogs& texts, std::size_t index, std::string tag);

  const std::string& Tag() const { return tag_; }
  // A source text in this language (itself when it has no translation).
  const char* T(const char* msgid) const { return texts_->translate(index_, msgid); }
  // The singular or a plural of a counted text for n.
  const char* N(const char* singular, const char* plural, std::int64_t n) const {
    return texts_->plural(index_, singular, plural, n);
  }
  const platform::i18n::locale_format& Numbers() const { return numbers_; }

 private:
  const platform::i18n::catalogs* texts_;
  std::size_t index_;
  std::string tag_;
  platform::i18n::locale_format numbers_;
};

// English from the source texts alone: what every page showed before it had languages.
const PageLanguage& SourceLanguage();

// pattern with its first marker ("%s", "%d") replaced by value: "%s GiB" and "64".
std::string Fill(std::string_view pattern, std::string_view marker, std::string_view value);

class Languages {
 public:
  // Reads the catalogs of OfferedLanguages() from dir (<tag>/LC_MESSAGES/zuscout.mo). A
  // language whose catalog cannot be read is not offered; Error() says which and why.
  explicit Languages(const std::filesystem::path& dir);

  // The tags of the languages offered, English first; indexes match At().
  std::span<const std::string> Tags() const { return tags_; }
  const PageLanguage& At(std::size_t i) const { return *languages_[i < languages_.size() ? i : 0]; }
  const std::string& Error() const { return texts_.error(); }

 private:
  platform::i18n::catalogs texts_;
  std::vector<std::string> tags_;
  std::vector<std::unique_ptr<PageLanguage>> languages_;
};

}  // namespace pages
