/*
 * Turns answered requests into log lines and appends them to standard output or a file. write()
 * formats an entry as text or JSON before it takes a lock, then sends the line to the descriptor
 * under a shared lock, so threads can write side by side. reopen() takes the same lock exclusively
 * to swap the descriptor. Both formats pass the request's texts through append_escaped(). Nothing
 * is written until open() has been given a target other than "off".
 */
#include "platform/ops/access_log.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform::ops {

namespace {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    // The backslash is escaped too, so a literal \x22 sent by a client can't be mistaken for an
    // escaped quote. A quote (0x22) becomes \x22, and the UTF-8 bytes C3 A9 become \xC3\xA9.
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  // A missing value shows as "-", so the line keeps the same number of fields.
  if (text.empty()) out += '-';
  append_escaped(out, text);
  out += '"';
}

// Like the path, without the query: a referer such as /oidc-callback?code=... carries
// credentials too.
std::string_view referer_shown(std::string_view referer) { return referer.substr(0, referer.find('?')); }

std::string clock_text(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "[%d/%b/%Y:%H:%M:%S +0000]", &tm);
  return text;
}

int open_file(const std::string& path, std::string& error) {
  // O_APPEND puts each write at the current end of the file, even when another process appends to
  // it; O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
  if (fd < 0) error = "cannot open the access log " + path + ": " + std::strerror(errno);
  return fd;
}

}  // namespace

std::string access_line(const access_entry& e) {
  std::string out;
  out.reserve(160 + e.path.size() + e.referer.size() + e.user_agent.size());
  append_escaped(out, e.client);
  out += " - - ";
  out += clock_text(e.at);
  out += " \"";
  append_escaped(out, e.method);
  out += ' ';
  append_escaped(out, e.path);
  out += e.version == 10 ? " HTTP/1.0\" " : " HTTP/1.1\" ";
  out += std::to_string(e.status);
  out += ' ';
  out += std::to_string(e.bytes);
  out += ' ';
  append_quoted(out, referer_shown(e.referer));
  out += ' ';
  append_quoted(out, e.user_agent);
  char took[32];
  // Seconds to three decimals: 12.4 ms is written as 0.012.
  std::snprintf(took, sizeof took, " %.3f", std::chrono::duration<double>(e.took).count());
  out += took;
  if (!e.request_id.empty()) {
    out += ' ';
    append_escaped(out, e.request_id);
  }
  return out;
}

std::string access_json(const access_entry& e) {
  const std::time_t t = std::chrono::system_clock::to_time_t(e.at);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  // A time_t carries whole seconds, so the milliseconds come from the time point itself:
  // 1700000000123 ms since the epoch leaves 123.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(e.at.time_since_epoch()).count() % 1000;
  char at[64];
  std::snprintf(at, sizeof at, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  // Boost.JSON writes any byte that is not valid UTF-8 as it is; the request's own texts go
  // escaped as in the text lines, so a line is always valid JSON.
  auto escaped = [](std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
  };
  // The serializer escapes the backslashes that escaped() adds: \x22 stands in the line as \\x22,
  // and a JSON reader gets \x22 back.
  boost::json::object line{
      {"time", at},
      {"client", escaped(e.client)},
      {"method", escaped(e.method)},
      {"path", escaped(e.path)},
      {"protocol", e.version == 10 ? "HTTP/1.0" : "HTTP/1.1"},
      {"status", e.status},
      {"bytes", e.bytes},
      {"referer", escaped(referer_shown(e.referer))},
      {"user_agent", escaped(e.user_agent)},
      {"duration", std::chrono::duration<double>(e.took).count()},
      {"route", e.route},
      {"request_id", escaped(e.request_id)},
  };
  return boost::json::serialize(line);
}

access_log::~access_log() {
  // Standard output is not owned and stays open.
  if (owned_) ::close(fd_);
}

bool access_log::open(std::string target, std::string& error) {
  if (target == "off") return true;
  if (target == "stdout") {
    fd_ = STDOUT_FILENO;
    on_ = true;
    return true;
  }
  const int fd = open_file(target, error);
  if (fd < 0) return false;
  target_ = std::move(target);
  fd_ = fd;
  on_ = owned_ = true;
  return true;
}

bool access_log::reopen(std::string& error) {
  if (!owned_) return true;
  // The new file is opened before the old descriptor is touched, so a failure leaves logging as it
  // was.
  const int fd = open_file(target_, error);
  if (fd < 0) return false;
  // Waits for writes in progress and holds off new ones. Without it a writer could use a
  // descriptor number that is already closed, or that the system has since given to another file
  // or socket.
  std::unique_lock lock(swap_);
  ::close(fd_);
  fd_ = fd;
  return true;
}

void access_log::write(const access_entry& e) {
  if (!on_) return;
  std::string line = json_ ? access_json(e) : access_line(e);
  line += '\n';
  std::shared_lock lock(swap_);
  // One write per line: lines of many threads never interleave. A failed write is dropped.
  [[maybe_unused]] const auto written = ::write(fd_, line.data(), line.size());
}

}  // namespace platform::ops
