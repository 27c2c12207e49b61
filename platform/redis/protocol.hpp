// The Redis wire protocol (RESP), through hiredis: commands encoded by redisFormatCommandArgv,
// answers parsed by its reply reader.
#pragma once

#include <memory>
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

// Parses answers from the bytes a connection receives, in any pieces.
class reply_reader {
 public:
  reply_reader();
  ~reply_reader();
  reply_reader(const reply_reader&) = delete;
  reply_reader& operator=(const reply_reader&) = delete;

  void feed(const char* data, std::size_t size);
  // The next whole answer; nullopt when more bytes are needed. A protocol error throws
  // std::runtime_error (the connection is then of no further use).
  std::optional<reply> next();

 private:
  struct parser;
  std::unique_ptr<parser> parser_;
};

}  // namespace platform::redis
