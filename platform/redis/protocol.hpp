// The Redis wire protocol (RESP): commands encoded by hiredis's redisFormatCommandArgv, answers
// parsed here, within limits, so that a server (or whoever answers in its place) cannot make
// the reader hold more than the limits allow, whatever lengths it announces.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::redis {

// A command and its arguments, each sent as a binary-safe string.
using command = std::vector<std::string>;

struct reply {
  enum class kind { string, array, integer, nil, status, error };
  kind type = kind::nil;
  std::string text;  // string, status and error
  long long integer = 0;
  std::vector<reply> elements;  // array

  bool is_error() const { return type == kind::error; }
};

// Appends the command's encoding to out.
void encode(const command& c, std::string& out);

// What one answer may hold. The answers of the session store are a few kilobytes; a larger one,
// announced or sent, ends its connection.
struct reply_limits {
  std::size_t longest_answer =
      32 * 1024 * 1024;               // bytes on the wire, strings' announced lengths included
  std::size_t most_elements = 65536;  // array elements, nested ones included
  std::size_t deepest_nesting = 16;   // arrays within arrays
};

// Parses answers from the bytes a connection receives, in any pieces.
class reply_reader {
 public:
  explicit reply_reader(reply_limits limits = {});

  void feed(const char* data, std::size_t size);
  // The next whole answer; nullopt when more bytes are needed. A protocol error, or an answer
  // beyond the limits, throws std::runtime_error as soon as it shows (the connection is then of
  // no further use).
  std::optional<reply> next();

 private:
  reply_limits limits_;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next answer begins in buffer_
};

}  // namespace platform::redis
