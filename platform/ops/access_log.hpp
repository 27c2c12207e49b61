// The access log: one line per answered request in the combined log format, followed by the
// time the answer took in seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace platform::ops {

struct access_entry {
  std::string_view client;  // the client's address
  std::string_view method;
  std::string_view path;  // without the query, which may carry credentials (sign-in codes)
  unsigned version = 11;  // 10 or 11
  unsigned status = 200;
  std::uint64_t bytes = 0;  // of the body
  std::string_view referer;  // written without its query, for the same reason
  std::string_view user_agent;
  std::chrono::system_clock::time_point at;  // when the request arrived
  std::chrono::steady_clock::duration took{};
  std::string_view request_id;  // the trace id, when the request has one
  std::string_view route;       // the route table's pattern, "static", ...; empty: unknown
};

// `client - - [10/Oct/2026:13:55:36 +0000] "GET /path HTTP/1.1" 200 2326 "referer"
// "agent" 0.012`, then the request id when there is one, without the line feed. Quotes,
// backslashes and bytes outside printable ASCII in the request's own texts are written as
// \xHH, so one request stays one line.
std::string access_line(const access_entry& e);
// The same as one JSON object: time (UTC, ISO 8601), client, method, path, protocol, status,
// bytes, referer, user_agent, duration (seconds), route, request_id.
std::string access_json(const access_entry& e);

// Where the lines go: nowhere, standard output or a file (appended to, created when missing).
class access_log {
 public:
  access_log() = default;
  ~access_log();
  access_log(const access_log&) = delete;
  access_log& operator=(const access_log&) = delete;

  // "off", "stdout" or a file's path. False with an error text when the file cannot be opened.
  bool open(std::string target, std::string& error);
  // Opens the file again by its name, for log rotation; false with an error text when it
  // cannot (the lines then go on to the file open before).
  bool reopen(std::string& error);
  bool on() const { return on_; }
  // Lines as JSON objects (access_json) instead of the combined format.
  void set_json(bool json) { json_ = json; }

  void write(const access_entry& e);

 private:
  std::string target_;
  int fd_ = -1;
  bool on_ = false;     // set by open(), before any line is written
  bool owned_ = false;  // fd_ is a file of our own (not standard output)
  bool json_ = false;
  std::shared_mutex swap_;
};

}  // namespace platform::ops
