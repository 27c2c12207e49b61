#include "platform/redis/protocol.hpp"

#include <hiredis.h>

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace platform::redis {

namespace {

// Longer lines (a status, an error, a length) are no answer of Redis's.
constexpr std::size_t longest_line = 64 * 1024;

[[noreturn]] void unreadable(const std::string& why) {
  throw std::runtime_error("redis: unreadable answer: " + why);
}

// One pass over the bytes of an answer from its start: the answer, or nullopt when more bytes
// are needed. A pass that only measures (build false) skips strings by their announced length
// and keeps nothing, so it costs one step per element whatever the answer's size; the answer is
// built once a measuring pass found it whole.
class answer_parser {
 public:
  answer_parser(const std::string& bytes, std::size_t start, const reply_limits& limits, bool build)
      : bytes_(bytes), start_(start), pos_(start), limits_(limits), build_(build) {}

  std::optional<reply> parse(std::size_t depth = 0) {
    const auto line = read_line();
    if (!line) return std::nullopt;
    if (line->empty()) unreadable("an empty line");
    const char type = line->front();
    const std::string_view rest = line->substr(1);
    reply out;
    switch (type) {
      case '+':
      case '-':
        out.type = type == '+' ? reply::kind::status : reply::kind::error;
        if (build_) out.text = rest;
        return out;
      case ':':
        out.type = reply::kind::integer;
        out.integer = number(rest);
        return out;
      case '$':
        return string_after(number(rest));
      case '*':
        return array_after(number(rest), depth);
      default:
        unreadable("a line that begins with byte " +
                   std::to_string(static_cast<unsigned char>(type)));
    }
  }

  std::size_t end() const { return pos_; }

 private:
  // The next line without its CRLF; nullopt when it has not all arrived.
  std::optional<std::string_view> read_line() {
    const auto crlf = bytes_.find("\r\n", pos_);
    const std::size_t length = (crlf == std::string::npos ? bytes_.size() : crlf) - pos_;
    if (length > longest_line)
      unreadable("a line of over " + std::to_string(longest_line) + " bytes");
    if (crlf == std::string::npos) return std::nullopt;
    std::string_view line(bytes_.data() + pos_, length);
    pos_ = crlf + 2;
    take(0);
    return line;
  }

  // Counts `more` bytes beyond the position against the longest answer.
  void take(std::size_t more) const {
    const std::size_t used = pos_ - start_;
    if (used > limits_.longest_answer || more > limits_.longest_answer - used)
      throw std::runtime_error("redis: an answer of over " +
                               std::to_string(limits_.longest_answer) +
                               " bytes, more than this client takes");
  }

  static long long number(std::string_view text) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
      unreadable("\"" + std::string(text.substr(0, 40)) + "\" is no number");
    return n;
  }

  std::optional<reply> string_after(long long length) {
    if (length == -1) return reply{};
    if (length < -1) unreadable("a string of length " + std::to_string(length));
    take(static_cast<unsigned long long>(length) > SIZE_MAX - 2
             ? SIZE_MAX
             : static_cast<std::size_t>(length) + 2);
    const auto n = static_cast<std::size_t>(length);
    if (bytes_.size() - pos_ < n + 2) return std::nullopt;
    if (bytes_.compare(pos_ + n, 2, "\r\n") != 0) unreadable("a string longer than its length");
    reply out;
    out.type = reply::kind::string;
    if (build_) out.text.assign(bytes_, pos_, n);
    pos_ += n + 2;
    return out;
  }

  std::optional<reply> array_after(long long count, std::size_t depth) {
    if (count == -1) return reply{};
    if (count < -1) unreadable("an array of " + std::to_string(count) + " elements");
    if (depth >= limits_.deepest_nesting)
      throw std::runtime_error("redis: arrays nested over " +
                               std::to_string(limits_.deepest_nesting) +
                               " deep, more than this client takes");
    if (static_cast<unsigned long long>(count) > limits_.most_elements - elements_)
      throw std::runtime_error("redis: an answer of over " + std::to_string(limits_.most_elements) +
                               " elements (" + std::to_string(count) +
                               " announced), more than this client takes");
    elements_ += static_cast<std::size_t>(count);
    reply out;
    out.type = reply::kind::array;
    // Grown as elements arrive: the announced count is only a claim.
    for (long long i = 0; i < count; ++i) {
      auto element = parse(depth + 1);
      if (!element) return std::nullopt;
      if (build_) out.elements.push_back(std::move(*element));
    }
    return out;
  }

  const std::string& bytes_;
  const std::size_t start_;
  std::size_t pos_;
  const reply_limits& limits_;
  const bool build_;
  std::size_t elements_ = 0;
};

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

reply_reader::reply_reader(reply_limits limits) : limits_(limits) {}

void reply_reader::feed(const char* data, std::size_t size) {
  // Answers handed out are dropped once they make up most of the buffer.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(data, size);
}

std::optional<reply> reply_reader::next() {
  if (start_ == buffer_.size()) return std::nullopt;
  answer_parser measure(buffer_, start_, limits_, false);
  if (!measure.parse()) return std::nullopt;
  answer_parser build(buffer_, start_, limits_, true);
  auto answer = build.parse();
  start_ = build.end();
  return answer;
}

}  // namespace platform::redis
