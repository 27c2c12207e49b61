#include "platform/ops/access_log.hpp"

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
  if (text.empty()) out += '-';
  append_escaped(out, text);
  out += '"';
}

std::string clock_text(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "[%d/%b/%Y:%H:%M:%S +0000]", &tm);
  return text;
}

int open_file(const std::string& path, std::string& error) {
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
  // Like the path, without the query: a referer such as /oidc-callback?code=... carries
  // credentials too.
  append_quoted(out, e.referer.substr(0, e.referer.find('?')));
  out += ' ';
  append_quoted(out, e.user_agent);
  char took[32];
  std::snprintf(took, sizeof took, " %.3f", std::chrono::duration<double>(e.took).count());
  out += took;
  return out;
}

access_log::~access_log() {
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
  const int fd = open_file(target_, error);
  if (fd < 0) return false;
  std::unique_lock lock(swap_);
  ::close(fd_);
  fd_ = fd;
  return true;
}

void access_log::write(const access_entry& e) {
  if (!on_) return;
  std::string line = access_line(e);
  line += '\n';
  std::shared_lock lock(swap_);
  // One write per line: lines of many threads never interleave. A failed write is dropped.
  [[maybe_unused]] const auto written = ::write(fd_, line.data(), line.size());
}

}  // namespace platform::ops
