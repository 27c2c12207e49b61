/*
 * Reads one gettext catalog per language at construction and answers text lookups by language
 * index. The constructor resolves each language to a message facet and a domain number;
 * translate() and plural() use these, and hand back the caller's own text when there is no facet
 * or no entry. Index 0 is the source language and stays without a facet, so its texts take that
 * same path.
 */
#include "platform/i18n/catalogs.hpp"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>
#include <climits>
#include <system_error>

namespace platform::i18n {

namespace {

using message_facet = boost::locale::message_format<char>;

}  // namespace

catalogs::catalogs() : loaded_(1) {}

catalogs::catalogs(const std::filesystem::path& dir, std::string_view domain,
                   std::span<const std::string> languages)
    : loaded_(languages.size()) {
  boost::locale::generator generate;
  generate.add_messages_path(dir.string());
  generate.add_messages_domain(std::string(domain));
  // Only the message facets are needed; numbers and dates are formatted elsewhere.
  generate.categories(boost::locale::category_t::message);
  for (std::size_t i = 1; i < languages.size(); ++i) {
    const std::string& language = languages[i];
    const auto file = dir / language / "LC_MESSAGES" / (std::string(domain) + ".mo");
    std::error_code ec;
    // With the error code a file system error counts as a missing catalog instead of throwing.
    // Only the first failure is kept in error_; the loop goes on, so the other languages still
    // load.
    if (!std::filesystem::is_regular_file(file, ec)) {
      if (error_.empty()) error_ = "no message catalog for " + language + " at " + file.string();
      continue;
    }
    std::locale locale = generate(language + ".UTF-8");
    if (!std::has_facet<message_facet>(locale)) {
      if (error_.empty()) error_ = "the message catalog " + file.string() + " cannot be read";
      continue;
    }
    const message_facet& facet = std::use_facet<message_facet>(locale);
    loaded_[i].domain = facet.domain(std::string(domain));
    loaded_[i].facet = &facet;
    // The facet belongs to the locale; storing the locale beside the pointer keeps the pointer
    // valid as long as the entry lives.
    loaded_[i].locale = std::move(locale);
  }
}

bool catalogs::loaded(std::size_t language) const {
  return language == 0 || (language < loaded_.size() && loaded_[language].facet);
}

// Null for an index out of range, a language without a catalog or a text it lacks; a null context
// means none.
const char* catalogs::lookup(std::size_t language, const char* context, const char* msgid) const {
  if (language >= loaded_.size() || !loaded_[language].facet) return nullptr;
  const language_catalog& c = loaded_[language];
  return c.facet->get(c.domain, context, msgid);
}

const char* catalogs::translate(std::size_t language, const char* msgid) const {
  const char* found = lookup(language, nullptr, msgid);
  return found ? found : msgid;
}

const char* catalogs::translate(std::size_t language, const char* context,
                                const char* msgid) const {
  const char* found = lookup(language, context, msgid);
  return found ? found : msgid;
}

const char* catalogs::plural(std::size_t language, const char* singular, const char* plural,
                             std::int64_t n) const {
  if (language < loaded_.size() && loaded_[language].facet) {
    const language_catalog& c = loaded_[language];
    // Plural rules count without a sign, and the facet in int: a larger count takes the form
    // of the largest.
    const std::uint64_t magnitude =
        n < 0 ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
    // For n = -5 the magnitude is 5; the unsigned arithmetic also holds for the smallest int64,
    // whose signed negation would overflow.
    const int count = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    if (const char* found = c.facet->get(c.domain, nullptr, singular, count)) return found;
  }
  // Reached without a translation: 1 and -1 take the singular, 0 the plural.
  return n == 1 || n == -1 ? singular : plural;
}

}  // namespace platform::i18n
