#include "platform/i18n/catalogs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::i18n::catalogs;

const std::vector<std::string> languages{"en", "de", "pl"};

TEST(catalogs, translate_each_text_in_its_language_and_fall_back_to_the_source) {
  const catalogs texts(I18N_TEST_CATALOGS, "test", languages);
  EXPECT_EQ(texts.error(), "");
  EXPECT_STREQ(texts.translate(1, "Search"), "Suchen");
  EXPECT_STREQ(texts.translate(1, "noun", "Search"), "Suche");
  EXPECT_STREQ(texts.translate(1, "verb", "Search"), "Search");
  EXPECT_STREQ(texts.translate(0, "Search"), "Search");
  EXPECT_STREQ(texts.translate(1, "Untranslated here"), "Untranslated here");
  EXPECT_STREQ(texts.translate(1, "Not in the catalog"), "Not in the catalog");
  EXPECT_STREQ(texts.translate(2, "Search"), "Search");
  EXPECT_STREQ(texts.translate(7, "Search"), "Search");  // no such language
}

TEST(catalogs, plurals_follow_the_language_rule) {
  const catalogs texts(I18N_TEST_CATALOGS, "test", languages);
  struct plural_case {
    std::size_t language;
    std::int64_t n;
    std::string want;
  };
  const std::vector<plural_case> cases{
      {0, 0, "%d files"},   {0, 1, "%d file"},
      {0, 2, "%d files"},   {0, -1, "%d file"},
      {1, 0, "%d Dateien"}, {1, 1, "%d Datei"},
      {1, 5, "%d Dateien"}, {1, -1, "%d Datei"},
      {2, 1, "%d plik"},    {2, 3, "%d pliki"},
      {2, 5, "%d plików"},  {2, 22, "%d pliki"},
      {2, 12, "%d plików"}, {2, 5'000'000'000, "%d plików"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(texts.plural(c.language, "%d file", "%d files", c.n), c.want)
        << languages[c.language] << " " << c.n;
}

TEST(catalogs, a_missing_catalog_is_named_and_its_language_not_loaded) {
  const std::vector<std::string> with_missing{"en", "fr", "de"};
  const catalogs texts(I18N_TEST_CATALOGS, "test", with_missing);
  EXPECT_NE(texts.error().find("no message catalog for fr"), std::string::npos) << texts.error();
  EXPECT_TRUE(texts.loaded(0));
  EXPECT_FALSE(texts.loaded(1));
  EXPECT_TRUE(texts.loaded(2));
  EXPECT_STREQ(texts.translate(1, "Search"), "Search");
  EXPECT_STREQ(texts.translate(2, "Search"), "Suchen");
}

TEST(catalogs, the_source_language_alone_translates_nothing) {
  const catalogs source;
  EXPECT_TRUE(source.loaded(0));
  EXPECT_FALSE(source.loaded(1));
  EXPECT_STREQ(source.translate(0, "Search"), "Search");
  EXPECT_STREQ(source.plural(0, "a", "b", 2), "b");
}

}  // namespace
