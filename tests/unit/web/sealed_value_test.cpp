/*
 * Checks that a value sealed with a key, a purpose and an expiry can be read back only with the
 * same key and purpose and before that expiry. seal gives text fit for a cookie, and unseal gives
 * the value or nullopt, whatever the reason for refusing. The time is passed in, so expiry is
 * tested without waiting.
 */
#include "platform/web/sealed_value.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/base64.hpp"

namespace {

using namespace platform::web;
using std::chrono::seconds;

const wall_clock::time_point now = wall_clock::now();
const std::string key = "k3y-of-the-server";

TEST(SealedValue, ComesBackUntilItExpires) {
  // The length is given because the value has a NUL inside, where a plain literal would end; 23
  // also takes in the literal's own closing NUL.
  const std::string value = std::string("state \"x\"; next=/a?b\0c", 23);
  const std::string sealed = seal(key, "sign-in", value, now + seconds(600));
  EXPECT_EQ(
      sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos)
      << "fit for a cookie: " << sealed;
  EXPECT_EQ(unseal(key, "sign-in", sealed, now), value);
  EXPECT_EQ(unseal(key, "sign-in", sealed, now + seconds(599)), value);
  // The expiry itself is already too late: 599 s works, 600 s does not.
  EXPECT_EQ(unseal(key, "sign-in", sealed, now + seconds(600)), std::nullopt);
  // An empty value comes back as an empty string, distinct from nullopt.
  EXPECT_EQ(unseal(key, "sign-in", seal(key, "sign-in", "", now + seconds(1)), now), "");
}

// Neither the text nor its bytes, at any offset, hold the value or a piece of it that the
// browser could read; and sealing it again gives another text.
TEST(SealedValue, HidesTheValue) {
  const std::string value = "verifier-0123456789abcdefghijklmnopqrstuvwxyzABCDEFG";
  const std::string sealed = seal(key, "sign-in", value, now + seconds(600));
  EXPECT_NE(seal(key, "sign-in", value, now + seconds(600)), sealed);
  const std::string piece = value.substr(9, 8);
  EXPECT_EQ(sealed.find(piece), std::string::npos);
  // Four base64 characters hold three bytes, so starting at 0 to 3 tries every alignment. Cutting
  // 0 to 3 from the end varies the length, as the decoder may refuse some lengths.
  for (std::size_t skip = 0; skip < 4; ++skip) {
    for (std::size_t cut = 0; cut < 4; ++cut) {
      const auto bytes =
          platform::text::base64url_decode(sealed.substr(skip, sealed.size() - skip - cut));
      if (bytes) {
        EXPECT_EQ(bytes->find(piece), std::string::npos) << skip << " " << cut;
      }
    }
  }
}

TEST(SealedValue, RefusesWhatWasNotSealedSoHere) {
  const std::string sealed = seal(key, "sign-in", "value", now + seconds(600));
  // A change of one character anywhere: the nonce, the expiry, the value, the tag.
  for (std::size_t at = 0; at < sealed.size(); ++at) {
    std::string changed = sealed;
    // The replacement always differs from what was there and stays within the alphabet.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    EXPECT_EQ(unseal(key, "sign-in", changed, now), std::nullopt) << "changed at " << at;
  }
  // Each row changes one thing, the key, the purpose or the text, and leaves the rest as sealed.
  const struct {
    const char* what;
    std::string key, purpose, sealed;
  } cases[] = {
      {"another key", "other key", "sign-in", sealed},
      {"another purpose", key, "other", sealed},
      {"tag cut short", key, "sign-in", sealed.substr(0, sealed.size() - 2)},
      {"nonce left out", key, "sign-in", sealed.substr(16)},
      {"with padding", key, "sign-in", sealed + "="},
      {"not base64url", key, "sign-in", sealed.substr(0, 10) + "." + sealed.substr(11)},
      {"empty", key, "sign-in", ""},
      {"too short to hold a seal", key, "sign-in", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unseal(c.key, c.purpose, c.sealed, now), std::nullopt) << c.what;
}

}  // namespace
