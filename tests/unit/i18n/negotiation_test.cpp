#include "platform/i18n/negotiation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform::i18n;

const std::vector<std::string> offered{"en", "de", "fr"};

TEST(negotiation, accept_language_picks_by_quality_and_lookup) {
  struct header_case {
    std::string header;
    std::optional<std::size_t> want;
  };
  const std::vector<header_case> cases{
      {"de-CH, fr;q=0.8", 1},
      {"fr-CA;q=0.9, de;q=0.5", 2},
      {"da, fr;q=0.7, en;q=0.8", 0},  // da is not offered: the next by quality
      {"de;q=0.5, fr;q=0.5", 1},      // a tie keeps the header's order
      {"DE-at", 1},                   // tags are compared without case
      {"zh-Hant-TW, fr", 2},
      {"de-CH-x-phonebk", 1},  // private use and region fall away in turn
      {"en-GB;q=1.000", 0},
      {"*", 0},  // anything: the first offered
      {"es, *;q=0.1", 0},
      {"en;q=0, *", 1},                 // refused, so "*" is the next offered
      {"de;q=0", std::nullopt},         // nothing acceptable is offered
      {"fr;q=0, fr-CA", std::nullopt},  // fr-CA falls back to the refused fr
      {"", std::nullopt},
      {"es, it", std::nullopt},
      // Malformed ranges and weights are passed over, the rest still count.
      {"d3, fr", 2},
      {"de;q=2, fr", 2},
      {"de;q=0.5x, fr", 2},
      {"de;q=.5, fr", 2},
      {"de;q=0.1234, fr", 2},
      {"de;level=1, fr", 2},
      {"toolongtag, fr", 2},
      {"de-, fr", 2},
      {",,, ;, fr ,", 2},
      {"de ; q=0.4 , fr ; Q=0.3", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(negotiate_language(c.header, offered), c.want) << "\"" << c.header << "\"";
}

TEST(negotiation, an_explicit_choice_comes_before_the_header) {
  using source = language_choice::source;
  struct choice_case {
    std::string query, cookie, header;
    std::size_t index;
    source from;
  };
  const std::vector<choice_case> cases{
      {"fr", "de", "de", 2, source::query},
      {"", "de", "fr", 1, source::cookie},
      {"xx", "de-AT", "fr", 1, source::cookie},  // an unknown link choice is passed over
      {"", "bogus!", "fr", 2, source::accept_language},
      {"", "", "", 0, source::accept_language},
      {"", "", "es", 0, source::accept_language},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_language(c.query, c.cookie, c.header, offered);
    EXPECT_EQ(chosen.index, c.index) << c.query << "|" << c.cookie << "|" << c.header;
    EXPECT_EQ(chosen.from, c.from) << c.query << "|" << c.cookie << "|" << c.header;
  }
}

TEST(negotiation, lookup_truncates_a_tag_to_an_offered_language) {
  EXPECT_EQ(lookup_language("fr-BE", offered), 2u);
  EXPECT_EQ(lookup_language("en", offered), 0u);
  EXPECT_EQ(lookup_language("e", offered), std::nullopt);
  EXPECT_EQ(lookup_language("*", offered), std::nullopt);
  EXPECT_EQ(lookup_language("", offered), std::nullopt);
  EXPECT_EQ(lookup_language("de-x-a", offered), 1u);
}

}  // namespace
