// HTTP/1.1 messages as the bytes on the wire, framed and read by Beast's parser, for tests that
// send and read raw bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/client.hpp"

namespace test_support {

// One message's bytes as they arrive, framed as HTTP/1.1 frames them: a request's when
// `request`, else an answer's (head_only: the answer to a HEAD, which has no body).
class message_framer {
 public:
  message_framer(bool request, bool head_only);
  ~message_framer();
  // Takes what it can of bytes, those that follow the ones taken before; returns how many.
  std::size_t take(std::string_view bytes);
  // No more bytes come: a body that runs until the close ends here.
  void end();
  bool whole() const;

 private:
  struct parser;
  std::unique_ptr<parser> parser_;
};

// The answer that begins bytes: status, reason, headers, and its body decoded from its framing
// as far as bytes hold it (none when head_only). Status 0 when bytes do not begin with a whole
// answer head.
platform::http::client_response parse_answer(std::string_view bytes, bool head_only = false);

unsigned status_of(std::string_view answer);  // 0 when it is no answer
// The value of the first header of that name (in any case); empty when there is none.
std::string header_value(std::string_view answer, std::string_view name);
std::string body_of(std::string_view answer);
// The values of every header of that name (in any case), in order.
std::vector<std::string> header_values(const platform::http::header_list& headers,
                                       std::string_view name);

// The status of each whole answer in the bytes a connection received until it closed.
std::vector<unsigned> statuses(std::string_view bytes);

}  // namespace test_support
