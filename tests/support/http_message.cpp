/*
 * Frames and decodes HTTP/1.1 messages with Beast's parser, set to accept any size. message_framer
 * takes bytes as they arrive and tells when one message is whole, while parse_answer() and the
 * small readers on top of it work on bytes already received. Both go through unlimit(), put() and
 * put_end(), so they agree on where a message ends.
 */
#include "tests/support/http_message.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <limits>
#include <variant>

#include "platform/text/ascii.hpp"

namespace test_support {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

template <bool isRequest>
using parser_of = bhttp::parser<isRequest, bhttp::string_body>;

// A parser without limits: the tests send and receive heads and bodies of any size.
template <bool isRequest>
void unlimit(parser_of<isRequest>& p) {
  p.header_limit(std::numeric_limits<std::uint32_t>::max());
  p.body_limit(boost::none);
  p.eager(true);
}

// Feeds bytes to p until it has a whole message or needs more; returns how many it took.
template <bool isRequest>
std::size_t put(parser_of<isRequest>& p, std::string_view bytes) {
  // The error is not passed on: a malformed message shows as one that never becomes whole, just
  // like an unfinished one.
  beast::error_code ec;
  std::size_t taken = 0;
  while (!p.is_done() && !ec && taken < bytes.size()) {
    const std::size_t n = p.put(boost::asio::buffer(bytes.substr(taken)), ec);
    if (n == 0) break;  // the rest is part of what comes next
    taken += n;
  }
  // May be less than bytes.size() even when the message is not done, as the parser leaves a piece
  // it cannot use yet. The caller has to offer that piece again together with what follows it.
  return taken;
}

template <bool isRequest>
void put_end(parser_of<isRequest>& p) {
  beast::error_code ignored;  // a message cut short stays not whole, and so does no message
  if (p.got_some() && !p.is_done()) p.put_eof(ignored);
}

// The answer that begins bytes, parsed as far as they go.
struct parsed_answer {
  parser_of<false> parser;
  std::size_t length;
  parsed_answer(std::string_view bytes, bool head_only) {
    unlimit(parser);
    // Has to come before any byte is parsed. It ends the message at its head; otherwise a
    // Content-Length in the answer to a HEAD would make the parser wait for a body that never
    // comes.
    parser.skip(head_only);
    length = put(parser, bytes);
    put_end(parser);
  }
};

}  // namespace

// Holds a request parser by default; the constructor puts an answer parser in its place when
// asked, and the kind stays the same from then on.
struct message_framer::parser {
  std::variant<parser_of<true>, parser_of<false>> of;
};

message_framer::message_framer(bool request, bool head_only) : parser_(std::make_unique<parser>()) {
  if (!request) parser_->of.emplace<parser_of<false>>().skip(head_only);
  std::visit([](auto& p) { unlimit(p); }, parser_->of);
}

// Defined here because unique_ptr needs the complete parser type to delete it.
message_framer::~message_framer() = default;

std::size_t message_framer::take(std::string_view bytes) {
  return std::visit([&](auto& p) { return put(p, bytes); }, parser_->of);
}

void message_framer::end() {
  std::visit([](auto& p) { put_end(p); }, parser_->of);
}

bool message_framer::whole() const {
  return std::visit([](const auto& p) { return p.is_done(); }, parser_->of);
}

platform::http::client_response parse_answer(std::string_view bytes, bool head_only) {
  parsed_answer answer(bytes, head_only);
  platform::http::client_response response;
  // Asks for a whole head, not a whole message, so a body cut short still comes back as far as it
  // got.
  if (!answer.parser.is_header_done()) return response;
  auto& in = answer.parser.get();
  response.status = in.result_int();
  response.status_text = std::to_string(response.status) + " " + std::string(in.reason());
  for (const auto& field : in)
    response.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  response.body = std::move(in.body());
  return response;
}

unsigned status_of(std::string_view answer) { return parse_answer(answer, true).status; }

std::string header_value(std::string_view answer, std::string_view name) {
  return parse_answer(answer, true).header(name);
}

std::string body_of(std::string_view answer) { return parse_answer(answer).body; }

std::vector<std::string> header_values(const platform::http::header_list& headers,
                                       std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [n, value] : headers)
    if (platform::text::iequals(n, name)) values.push_back(value);
  return values;
}

// Parses one answer, cuts its bytes off the front and starts again: a 200 followed by a 404 gives
// {200, 404}. Stops at the first answer that is not whole, which includes having no bytes left. An
// answer whose body runs until the close takes all the rest.
std::vector<unsigned> statuses(std::string_view bytes) {
  std::vector<unsigned> out;
  for (;;) {
    const parsed_answer answer(bytes, false);
    if (!answer.parser.is_done()) return out;
    out.push_back(answer.parser.get().result_int());
    bytes.remove_prefix(answer.length);
  }
}

}  // namespace test_support
