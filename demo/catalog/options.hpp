// Command-line options of zu-catalog-demo.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace catalog_demo {

struct demo_options {
  std::string address = "127.0.0.1";
  unsigned short port = 49618;  // 0: any free port
  unsigned threads = 0;         // 0: one per core
  std::filesystem::path data = "demo/catalog/data.json";
  std::optional<std::filesystem::path> workspace_file;  // none: the workspace lives in memory
  std::optional<std::string> token;
  std::chrono::milliseconds delay{0};
  std::string public_url;  // empty: http://<address>:<bound port>
  unsigned replicate = 1;
  bool quiet = false;  // no log line per request (load tests)
  bool validators = true;  // search answers carry an ETag, and If-None-Match is answered
  bool help = false;
};

// Parses the arguments after the program name; nullopt with an error text for an unknown
// option, a missing or bad value.
std::optional<demo_options> parse_options(std::span<const std::string_view> args,
                                          std::string& error);

std::string usage();

}  // namespace catalog_demo
