/*
 * Checks seal and unseal as a pair: a value sealed under a key, a purpose and an expiry comes back
 * unchanged until that time, and any other input gives nullopt. Both tests share one fixed now and
 * pass it in, so expiry is tested without waiting.
 */
#include "platform/web/sealed_value.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::web;
using std::chrono::seconds;

const wall_clock::time_point now = wall_clock::now();
const std::string key = "k3y-of-the-server";

TEST(SealedValue, ComesBackUntilItExpires) {
  // The length of 23 is given so that the string runs past the NUL after b; built from the bare
  // literal it would end there.
  const std::string value = std::string("state \"x\"; next=/a?b\0c", 23);
  const std::string sealed = seal(key, "sign-in", value, now + seconds(600));
  EXPECT_EQ(
      sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
      std::string::npos)
      << "fit for a cookie: " << sealed;
  EXPECT_EQ(unseal(key, "sign-in", sealed, now), value);
  EXPECT_EQ(unseal(key, "sign-in", sealed, now + seconds(599)), value);
  // The expiry instant itself is too late: 599 s still opens, 600 s does not.
  EXPECT_EQ(unseal(key, "sign-in", sealed, now + seconds(600)), std::nullopt);
}

TEST(SealedValue, RefusesWhatWasNotSealedSoHere) {
  const std::string sealed = seal(key, "sign-in", "v", now + seconds(600));
  // Two dots part the value, the expiry number and the MAC. The cuts below rely on this, and
  // std::stoll reads the expiry alone because it stops at the second dot.
  const auto dot = sealed.find('.');
  const auto last = sealed.rfind('.');
  std::string flipped = sealed;
  // Swaps in another letter of the same alphabet, so the text stays well formed and just its
  // content is wrong.
  flipped[0] = flipped[0] == 'A' ? 'B' : 'A';
  // Moving the expiry out: the MAC covers it.
  std::string later = sealed.substr(0, dot + 1) +
                      std::to_string(std::stoll(sealed.substr(dot + 1)) + 3600) +
                      sealed.substr(last);
  const struct {
    const char* what;
    std::string key, purpose, sealed;
  } cases[] = {
      {"another key", "other key", "sign-in", sealed},
      {"another purpose", key, "other", sealed},
      {"value altered", key, "sign-in", flipped},
      {"expiry moved", key, "sign-in", later},
      {"MAC cut short", key, "sign-in", sealed.substr(0, sealed.size() - 1)},
      {"no MAC", key, "sign-in", sealed.substr(0, last)},
      {"empty", key, "sign-in", ""},
      {"dots only", key, "sign-in", ".."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unseal(c.key, c.purpose, c.sealed, now), std::nullopt) << c.what;
}

}  // namespace
