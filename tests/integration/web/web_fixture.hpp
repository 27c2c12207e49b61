// One application for all the HTTP-level tests: started once on a free port, in a temporary
// working directory with small views/ and static/ fixtures and the test controllers.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "raw_http.hpp"

struct web_fixture {
  std::filesystem::path root;   // the working directory of the application
  std::filesystem::path spool;  // where multipart file parts go
  unsigned short port = 0;

  // Log lines written since the last clear_log(), e.g. "2026/... [C] GET /x: ...".
  std::vector<std::string> log_lines() const;
  void clear_log();
  // The lines carrying a level mark such as "[C]".
  std::vector<std::string> log_lines(std::string_view mark) const;

  raw_response request(std::string_view method, std::string_view target,
                       std::string_view headers = {}, std::string_view body = {}) const {
    return raw_request(port, method, target, headers, body);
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
