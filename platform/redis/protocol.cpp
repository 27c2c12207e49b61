/*
 * Wraps hiredis for both directions of the wire: encode() turns a command into bytes, while a
 * reply_reader collects received bytes through feed() and yields whole answers through next().
 * Answers are copied into reply values, so callers never hold hiredis memory. Failures are thrown.
 */
#include "platform/redis/protocol.hpp"

#include <hiredis.h>

#include <stdexcept>

namespace platform::redis {

namespace {

reply convert(const redisReply& r) {
  reply out;
  switch (r.type) {
    case REDIS_REPLY_STRING:
      out.type = reply::kind::string;
      out.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_STATUS:
      out.type = reply::kind::status;
      out.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_ERROR:
      out.type = reply::kind::error;
      out.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_INTEGER:
      out.type = reply::kind::integer;
      out.integer = r.integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.type = reply::kind::array;
      out.elements.reserve(r.elements);
      for (std::size_t i = 0; i < r.elements; ++i) out.elements.push_back(convert(*r.element[i]));
      break;
    default:
      // Nil, and types that reply has no kind for, such as RESP3 maps and doubles.
      out.type = reply::kind::nil;
  }
  return out;
}

}  // namespace

void encode(const command& c, std::string& out) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  argv.reserve(c.size());
  lengths.reserve(c.size());
  for (const auto& arg : c) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  char* encoded = nullptr;
  // Lengths are passed along, so arguments may contain zero bytes. GET with the key a becomes 20
  // bytes: *2, $3, GET, $1 and a, each followed by CRLF.
  const int length =
      redisFormatCommandArgv(&encoded, static_cast<int>(argv.size()), argv.data(), lengths.data());
  if (length < 0) throw std::bad_alloc();
  out.append(encoded, static_cast<std::size_t>(length));
  redisFreeCommand(encoded);
}

struct reply_reader::parser {
  redisReader* reader = redisReaderCreate();
  ~parser() { redisReaderFree(reader); }
};

reply_reader::reply_reader() : parser_(std::make_unique<parser>()) {
  if (!parser_->reader) throw std::bad_alloc();
}

// Defined here, where parser is a complete type, as unique_ptr needs in order to delete it.
reply_reader::~reply_reader() = default;

void reply_reader::feed(const char* data, std::size_t size) {
  if (redisReaderFeed(parser_->reader, data, size) != REDIS_OK)
    throw std::runtime_error(std::string("redis: ") + parser_->reader->errstr);
}

std::optional<reply> reply_reader::next() {
  void* raw = nullptr;
  if (redisReaderGetReply(parser_->reader, &raw) != REDIS_OK)
    throw std::runtime_error(std::string("redis: unreadable answer: ") + parser_->reader->errstr);
  // No whole answer yet; a nil answer is a real object and comes out as kind::nil instead.
  if (!raw) return std::nullopt;
  std::unique_ptr<redisReply, void (*)(void*)> owned(static_cast<redisReply*>(raw), freeReplyObject);
  return convert(*owned);
}

}  // namespace platform::redis
