// Static files: URL prefixes mapped to directories, /favicon.ico and /robots.txt, directory
// listings, and an in-memory cache of small files revalidated by their modification time.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/server.hpp"

namespace platform::web {

struct static_mapping {
  std::string url_prefix;           // "/static"
  std::filesystem::path directory;  // "static"
};

enum class entry_kind { none, file, directory };
struct resolved_entry {
  entry_kind kind = entry_kind::none;
  std::filesystem::path path;  // canonical, inside the directory
};

// What the decoded URL path `rest` names below dir. Never anything outside dir: segments
// "." and "..", NUL bytes and backslashes name nothing, and the canonical result (symlinks
// followed) must lie inside dir's canonical path.
resolved_entry resolve_under(const std::filesystem::path& dir, std::string_view rest);

using steady_clock_fn = std::chrono::steady_clock::time_point (*)();

struct static_options {
  std::vector<static_mapping> mappings;
  bool listings = false;
  bool favicon = false;  // /favicon.ico and /robots.txt from the working directory, else a mapping
  steady_clock_fn clock = std::chrono::steady_clock::now;  // tests move time on by hand
};

// A cached file is checked against the disk at most this often, so a changed file is served
// fresh at the latest this long after the change.
inline constexpr std::chrono::seconds revalidate_interval{1};

class static_files {
 public:
  explicit static_files(static_options options);
  ~static_files();

  // The answer for a GET or HEAD of a percent-decoded path, or nullopt when no file or
  // directory is behind it (the request then goes on to the routes).
  std::optional<http::server_response> serve(std::string_view path, std::string_view query,
                                             std::string_view if_modified_since) const;

 private:
  struct cache;
  struct cache_entry;
  static http::server_response cached_answer(const std::shared_ptr<const cache_entry>& e,
                                             std::string_view if_modified_since);
  std::optional<http::server_response> serve_file(const std::filesystem::path& file,
                                                  std::string_view if_modified_since,
                                                  const std::string& cache_key) const;
  static_options options_;
  std::vector<std::vector<std::string>> prefixes_;  // each mapping's URL prefix, in segments
  std::unique_ptr<cache> cache_;
};

}  // namespace platform::web
