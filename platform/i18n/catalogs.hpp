// Translated texts from gettext catalogs (.mo), one per language, read through Boost.Locale's
// message facets: a lookup takes no lock, sets no process locale and allocates nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <locale>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace boost::locale {
template <class CharType>
class message_format;
}  // namespace boost::locale

namespace platform::i18n {

class catalogs {
 public:
  // Loads <dir>/<language>/LC_MESSAGES/<domain>.mo for each language. The first language is
  // the source language, which needs no catalog; another whose catalog is missing or cannot be
  // read translates nothing, and error() says so.
  catalogs(const std::filesystem::path& dir, std::string_view domain,
           std::span<const std::string> languages);
  // Only the source language: every text is its own translation.
  catalogs();

  // Whether a language's texts are there: the source language's always are, another's when
  // its catalog loaded.
  bool loaded(std::size_t language) const;
  // The first language whose catalog failed to load, with why; empty when all loaded.
  const std::string& error() const { return error_; }

  // The translation of msgid (null-terminated) in language index, or msgid itself.
  const char* translate(std::size_t language, const char* msgid) const;
  // The same within a context (pgettext).
  const char* translate(std::size_t language, const char* context, const char* msgid) const;
  // The form of a counted text for n: the language's plural rule picks among its forms; with
  // no translation, singular for 1 and plural otherwise.
  const char* plural(std::size_t language, const char* singular, const char* plural,
                     std::int64_t n) const;

 private:
  struct language_catalog {
    std::locale locale;                                          // keeps the facet alive
    const boost::locale::message_format<char>* facet = nullptr;  // null: no catalog
    int domain = 0;
  };
  const char* lookup(std::size_t language, const char* context, const char* msgid) const;

  std::vector<language_catalog> loaded_;  // by index; empty locale for the source language
  std::string error_;
};

// Marks a source text for extraction where it is translated later, not here (a table's
// entries): with two texts, the singular and plural of a counted one.
constexpr const char* N_(const char* text) { return text; }
struct plural_texts {
  const char* singular;
  const char* plural;
};
constexpr plural_texts N_(const char* singular, const char* plural) { return {singular, plural}; }

}  // namespace platform::i18n
