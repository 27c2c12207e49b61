/*
 * Runs two tables of URLs through parse_address. Accepted ones must give the host, port and
 * database, with 6379 and 0 where the URL names none; refused ones must give no result and an
 * error text.
 */
#include "platform/redis/address.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RedisAddress, Forms) {
  struct {
    const char* url;
    const char* host;
    unsigned short port;
    unsigned db;
  } good[] = {
      {"redis://127.0.0.1", "127.0.0.1", 6379, 0},
      {"redis://cache:6380", "cache", 6380, 0},
      {"redis://cache:6380/3", "cache", 6380, 3},
      {"redis://cache/", "cache", 6379, 0},
      {"redis://[::1]:7000/1", "::1", 7000, 1},
  };
  for (const auto& g : good) {
    std::string error;
    auto a = platform::redis::parse_address(g.url, error);
    ASSERT_TRUE(a) << g.url << ": " << error;
    EXPECT_EQ(a->host, g.host) << g.url;
    EXPECT_EQ(a->port, g.port) << g.url;
    EXPECT_EQ(a->db, g.db) << g.url;
  }
  // Refused are a missing or different scheme, an absent host, ports outside 1 to 65535, text in
  // place of a number, credentials, and an unclosed bracket.
  for (const char* bad : {"cache:6379", "rediss://cache", "redis://", "redis://:6379",
                          "redis://cache:0", "redis://cache:99999", "redis://cache:x",
                          "redis://cache/x", "redis://user:pw@cache", "redis://[::1"}) {
    std::string error;
    EXPECT_FALSE(platform::redis::parse_address(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
