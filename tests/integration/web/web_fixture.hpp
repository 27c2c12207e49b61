// One application for all the HTTP-level tests: started once on a free port, in a temporary
// working directory with small views/ and static/ fixtures and the test controllers.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/http/client.hpp"

// One request on a fresh connection to http://127.0.0.1:<port><target>, its extra header lines
// written as on the wire ("Name: value\r\n" each); it says "Connection: close" and ends when the
// application has closed the connection, done with the request.
platform::http::client_response request_to(unsigned short port, std::string_view method,
                                           std::string_view target,
                                           std::string_view header_lines = {},
                                           std::string_view body = {});

struct web_fixture {
  std::filesystem::path root;   // the working directory of the application
  std::filesystem::path spool;  // where multipart file parts go
  unsigned short port = 0;

  // Log lines written since the last clear_log(), e.g. "2026/... [C] GET /x: ...".
  std::vector<std::string> log_lines() const;
  void clear_log();
  // The lines carrying a level mark such as "[C]".
  std::vector<std::string> log_lines(std::string_view mark) const;

  platform::http::client_response request(std::string_view method, std::string_view target,
                                          std::string_view header_lines = {},
                                          std::string_view body = {}) const {
    return request_to(port, method, target, header_lines, body);
  }
};

// Started before the first test; stopped when the test program ends.
web_fixture& web();

// How often the guarded and declared test actions ran.
extern std::atomic<int> guarded_runs;
extern std::atomic<int> submit_runs;

// The header line of a urlencoded form.
inline constexpr const char* form_type = "Content-Type: application/x-www-form-urlencoded\r\n";

// static/big.css: a stylesheet worth compressing.
inline std::string big_css() {
  std::string css;
  for (int i = 0; css.size() < 20000; ++i) css += ".c" + std::to_string(i) + "{color:#123}\n";
  return css;
}

// The body limit of the test application (forms above it get 413).
inline constexpr std::size_t test_body_limit = 64 * 1024;
