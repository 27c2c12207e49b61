/*
 * Checks both directions of the Redis wire format: encode turns a command into bytes, and
 * reply_reader turns bytes back into replies. The reader is fed pieces and asked for replies until
 * it has no complete one left, so it must keep an unfinished reply between calls.
 */
#include "platform/redis/protocol.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::redis::reply;
using platform::redis::reply_reader;

TEST(RedisProtocol, CommandsAreBinarySafeArrays) {
  std::string out;
  // The explicit 5 keeps the zero byte and what follows it; the announced length, not the line end
  // inside, tells where the value stops.
  platform::redis::encode({"HSET", "k", std::string("a\0\r\nb", 5)}, out);
  // encode appends, so two commands can share one buffer.
  platform::redis::encode({"PING"}, out);
  using namespace std::string_literals;
  EXPECT_EQ(out, "*3\r\n$4\r\nHSET\r\n$1\r\nk\r\n$5\r\na\0\r\nb\r\n*1\r\n$4\r\nPING\r\n"s);
}

TEST(RedisProtocol, AnswersArriveInAnyPieces) {
  const std::string wire =
      "+OK\r\n:-2\r\n$-1\r\n-WRONGTYPE no hash\r\n*2\r\n$7\r\ncreated\r\n*1\r\n$0\r\n\r\n";
  // The whole text at once, single bytes that split each length and line end, and 7 bytes that cut
  // at uneven places.
  for (std::size_t piece : {wire.size(), std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(piece);
    reply_reader reader;
    std::vector<reply> got;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
      reader.feed(wire.data() + at, std::min(piece, wire.size() - at));
      while (auto r = reader.next()) got.push_back(std::move(*r));
    }
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].type, reply::kind::status);
    EXPECT_EQ(got[0].text, "OK");
    EXPECT_EQ(got[1].type, reply::kind::integer);
    EXPECT_EQ(got[1].integer, -2);
    EXPECT_EQ(got[2].type, reply::kind::nil);
    EXPECT_TRUE(got[3].is_error());
    EXPECT_EQ(got[3].text, "WRONGTYPE no hash");
    ASSERT_EQ(got[4].type, reply::kind::array);
    ASSERT_EQ(got[4].elements.size(), 2u);
    EXPECT_EQ(got[4].elements[0].text, "created");
    ASSERT_EQ(got[4].elements[1].elements.size(), 1u);
    // A length of 0 is an empty string, whereas the length -1 above is nil.
    EXPECT_EQ(got[4].elements[1].elements[0].type, reply::kind::string);
    EXPECT_EQ(got[4].elements[1].elements[0].text, "");
  }
}

TEST(RedisProtocol, AnUnreadableAnswerThrows) {
  reply_reader reader;
  // No reply type starts with '?', so next() throws instead of waiting for more bytes.
  reader.feed("?what\r\n", 7);
  EXPECT_THROW(reader.next(), std::runtime_error);
}

}  // namespace
