/*
 * Turns a level and a message into one finished line and delivers it whole. A log call passes the
 * level filter, then format_line, then emit; the plain print functions enter emit directly,
 * unfiltered and unformatted. emit hands the text to a capture when one is set, else writes it to
 * descriptor 1 or 2. The level and format are atomics read without a lock, while the capture
 * pointer and the descriptor writes have a mutex each, never held together.
 */
#include "platform/log/log.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace platform::log {
namespace {

std::mutex capture_mutex;
// A line longer than a pipe's atomic write size would otherwise interleave with others.
std::mutex write_mutex;
std::shared_ptr<const capture_fn> capture;
std::atomic<level> least_level{level::informational};
std::atomic<line_format> format{line_format::text};

// Copying the pointer under the lock keeps the function alive while emit calls it unlocked, even
// if set_capture replaces it meanwhile. The function may therefore log or call set_capture itself
// without deadlock.
std::shared_ptr<const capture_fn> current_capture() {
  std::lock_guard lock(capture_mutex);
  return capture;
}

// Carries on after a partial write or an interrupting signal. On any other error the rest of the
// data is dropped and the caller is not told.
void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void emit(stream s, std::string_view text) {
  if (auto c = current_capture()) {
    (*c)(s, text);
    return;
  }
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  std::lock_guard lock(write_mutex);
  write_all(s == stream::out ? 1 : 2, line);
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when it is not one.
std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Needs a non-empty text; as_utf8 calls it only while some is left.
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  // 0x80 to 0xC1 start nothing: they are continuation bytes, or lead bytes that could only begin
  // overlong forms.
  const std::size_t n = first >= 0xC2 && first <= 0xDF   ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3
                        : first >= 0xF0 && first <= 0xF4 ? 4
                                                         : 0;
  // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
  if (n == 0 || text.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((first == 0xE0 && byte(1) < 0xA0) || (first == 0xED && byte(1) > 0x9F) ||
      (first == 0xF0 && byte(1) < 0x90) || (first == 0xF4 && byte(1) > 0x8F))
    return 0;
  return n;
}

// A JSON string must be UTF-8: a byte that is no part of a well-formed sequence (a raw path may
// carry any) is written as \xHH, so every line parses.
std::string as_utf8(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = utf8_sequence(text);
    if (n == 0) {
      const auto c = static_cast<unsigned char>(text[0]);
      out.append("\\x").push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
      // Only the bad byte is consumed, so decoding resumes right behind it: the bytes C3 28 give
      // \xC3 and then "(", as 28 is no continuation byte.
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

}  // namespace

std::string_view mark(level l) {
  switch (l) {
    case level::emergency: return "[M]";
    case level::alert: return "[A]";
    case level::critical: return "[C]";
    case level::error: return "[E]";
    case level::warning: return "[W]";
    case level::notice: return "[N]";
    case level::informational: return "[I]";
    case level::debug: return "[D]";
  }
  return "[?]";
}

std::string_view name(level l) {
  switch (l) {
    case level::emergency:
      return "emergency";
    case level::alert:
      return "alert";
    case level::critical:
      return "critical";
    case level::error:
      return "error";
    case level::warning:
      return "warning";
    case level::notice:
      return "notice";
    case level::informational:
      return "info";
    case level::debug:
      return "debug";
  }
  return "unknown";
}

void configure(level least, line_format f) {
  least_level = least;
  format = f;
}

line_format current_format() { return format; }

// Levels are declared from most to least severe, so with least_level at warning (4), error (3)
// passes and notice (5) does not.
bool enabled(level l) { return l <= least_level.load(); }

std::string format_line(level l, std::string_view message, std::string_view request_id) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  char stamp[80];
  if (format == line_format::json) {
    gmtime_r(&t, &tm);
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    boost::json::object line{{"time", stamp}, {"level", name(l)}};
    // Serializing escapes the backslash that as_utf8 adds, so a parsed line shows \xHH as plain
    // text.
    if (!request_id.empty()) line["request_id"] = as_utf8(request_id);
    line["message"] = as_utf8(message);
    return boost::json::serialize(line);
  }
  localtime_r(&t, &tm);
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  // Text lines take the message and id byte for byte, line feeds included.
  std::string line(stamp);
  line.append(mark(l));
  line.push_back(' ');
  line.append(message);
  if (!request_id.empty()) line.append(" (request ").append(request_id).append(")");
  return line;
}

void write(level l, std::string_view message) {
  if (enabled(l)) emit(stream::out, format_line(l, message));
}

void write_for_request(level l, std::string_view request_id, std::string_view message) {
  if (enabled(l)) emit(stream::out, format_line(l, message, request_id));
}

void print_line(std::string_view text) { emit(stream::out, text); }
void print_error_line(std::string_view text) { emit(stream::err, text); }

void set_capture(capture_fn fn) {
  std::lock_guard lock(capture_mutex);
  // An empty function becomes a null pointer, which is what emit tests for; calling an empty
  // std::function would throw.
  capture = fn ? std::make_shared<const capture_fn>(std::move(fn)) : nullptr;
}

}  // namespace platform::log
