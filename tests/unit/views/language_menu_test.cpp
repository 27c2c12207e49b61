// The language menu: the page it sends the reader back to, and what the site frame gives the
// menu and search engines in each language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers/language.hpp"
#include "pages/site_frame.hpp"

namespace {

// Each row gives the path asked for and the one LanguageReturnPath answers with. A local path
// keeps its query and fragment but loses its lang parameters, and a "?" left with nothing after it
// goes too: "/map?lang=de" becomes "/map". Names that merely contain lang, such as xlang, stay.
// Empty text, a bare word, a full address, a second slash in plain, backslash or %2F form, and a
// line break give "/".
TEST(LanguageMenuTest, GoesBackToALocalPageOnly) {
  struct Case {
    std::string next, back;
  };
  const std::vector<Case> cases{
      {"/search?q=ocean&kind=data", "/search?q=ocean&kind=data"},
      {"/map", "/map"},
      {"/", "/"},
      // The choice just made must not be outvoted by the page's own ?lang=.
      {"/search?lang=de&q=ocean", "/search?q=ocean"},
      {"/search?q=ocean&lang=de&lang=fr", "/search?q=ocean"},
      {"/map?lang=de", "/map"},
      {"/search?q=lang&language=x&xlang=y", "/search?q=lang&language=x&xlang=y"},
      {"/search?q=a&&lang", "/search?q=a"},
      {"/details/data/a#top", "/details/data/a#top"},
      {"/search?lang=de#top", "/search#top"},
      {"", "/"},
      {"//evil.example/x", "/"},
      {"https://evil.example/", "/"},
      {"/\\evil.example", "/"},
      {"evil", "/"},
      {"/%2F%2Fevil.example", "/"},
      {"/search?q=\r\nSet-Cookie:x", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(controllers::LanguageReturnPath(c.next), c.back) << c.next;
}

const std::vector<std::string> kLanguages{"en", "de", "fr"};

// Runs the frame over an empty map, so what comes back is the frame's own work. The language is an
// index into languages: 2 picks "fr" from kLanguages.
platform::tmpl::map FrameOf(std::string_view target, std::size_t language,
                            const std::vector<std::string>& languages = kLanguages) {
  models::PortalSettings site;
  site.PortalUrl = "https://portal.example";
  platform::tmpl::map data;
  pages::SiteFrame(site, languages)(data, {nullptr, target, language});
  return data;
}

// Gives "" for a missing key and for a value that is no string, so a comparison with "" can't tell
// these from an empty text.
std::string Text(const platform::tmpl::map& m, std::string_view key) {
  auto found = m.find(key);
  return found != m.end() && found->second.if_string() ? *found->second.if_string() : "";
}

TEST(LanguageMenuTest, TheMenuNamesEachLanguageInItselfAndMarksThePagesOwn) {
  const auto data = FrameOf("/map?x=1", 2);
  EXPECT_EQ(Text(data, "LanguageName"), "Français");
  EXPECT_EQ(Text(data, "Here"), "/map?x=1");
  std::vector<std::string> shown;
  for (const auto& entry : *data.at("Languages").if_list()) {
    const auto& m = *entry.if_map();
    shown.push_back(Text(m, "Tag") + " " + Text(m, "Name") +
                    (*m.at("Current").if_bool() ? " current" : ""));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"en English", "de Deutsch", "fr Français current"}));
}

TEST(LanguageMenuTest, AlternatesNameThePageInEachLanguageThenForAnyReader) {
  struct Case {
    std::string target;
    std::vector<std::string> want;  // "lang url"
  };
  // For "/search?q=ocean&lang=de&page=2" the old lang goes, leaving q=ocean&page=2, then each
  // language's own lang is put at the end; x-default gets the address without one. On "/" there is
  // no query yet, so lang starts one.
  const std::vector<Case> cases{
      {"/",
       {"en https://portal.example/?lang=en", "de https://portal.example/?lang=de",
        "fr https://portal.example/?lang=fr", "x-default https://portal.example/"}},
      {"/search?q=ocean&lang=de&page=2",
       {"en https://portal.example/search?q=ocean&page=2&lang=en",
        "de https://portal.example/search?q=ocean&page=2&lang=de",
        "fr https://portal.example/search?q=ocean&page=2&lang=fr",
        "x-default https://portal.example/search?q=ocean&page=2"}},
      // A failure page names no target: it has no alternates.
      {"", {}},
  };
  for (const auto& c : cases) {
    const auto data = FrameOf(c.target, 0);
    std::vector<std::string> got;
    // A missing list leaves got empty, which passes for the empty target and fails for a row that
    // wants alternates.
    if (auto found = data.find("Alternates"); found != data.end())
      for (const auto& a : *found->second.if_list())
        got.push_back(Text(*a.if_map(), "Lang") + " " + Text(*a.if_map(), "URL"));
    EXPECT_EQ(got, c.want) << c.target;
  }
}

TEST(LanguageMenuTest, OneLanguageOffersNoChoice) {
  const auto data = FrameOf("/map", 0, {"en"});
  EXPECT_EQ(data.count("Languages"), 0u);
  EXPECT_EQ(data.count("Alternates"), 0u);
  // SignedInAs shows that the frame did fill the map, so the two absences above come from the
  // single language.
  EXPECT_EQ(data.count("SignedInAs"), 1u);
}

}  // namespace
