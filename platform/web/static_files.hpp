// Static files: URL prefixes mapped to directories, /favicon.ico and /robots.txt, directory
// listings, and an in-memory cache of small files revalidated by their modification time.
// Cached files carry a strong ETag from their content, may be asked for by a content-stamped
// name (asset_names.hpp) and keep a gzip copy made once when they are read. A single byte
// range is answered with that part of the file, never gzipped.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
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
  bool gzip = false;  // answer clients that accept it from a gzip copy of compressible files
};

// The request headers a static answer depends on.
struct static_request {
  std::string_view if_modified_since{};
  std::string_view if_none_match{};  // wins over If-Modified-Since when present
  std::string_view accept_encoding{};
  std::string_view range{};  // a single byte range is answered 206 (byte_ranges.hpp)
  std::string_view if_range{};
};
static_request static_request_of(const http::beast::http::request_header<>& head);

// A stamped name's content never changes; any other name's may, so it is checked again soon.
inline constexpr std::string_view immutable_caching = "public, max-age=31536000, immutable";
inline constexpr std::string_view short_caching = "public, max-age=300, must-revalidate";

// A cached file is checked against the disk at most this often, so a changed file is served
// fresh at the latest this long after the change.
inline constexpr std::chrono::seconds revalidate_interval{1};

class static_files {
 public:
  explicit static_files(static_options options);
  ~static_files();

  // The answer for a GET or HEAD of a percent-decoded path, or nullopt when no file or
  // directory is behind it (the request then goes on to the routes).
  // A file asked for by its stamped name while its content has another stamp is answered
  // with the current content, cached briefly, so a page from before a change still loads.
  std::optional<http::server_response> serve(std::string_view path, std::string_view query,
                                             const static_request& request) const;

  // The URL path of a file under a mapping with its content stamp put in ("/static/a.css" ->
  // "/static/a.3f2a9c1e.css"), for pages to refer to; the path unchanged when no cacheable
  // file is behind it, or it holds a percent-escape.
  std::string stamped(std::string_view url_path) const;

 private:
  struct cache;
  struct cache_entry;
  enum class caching { short_lived, immutable };
  static http::server_response cached_answer(const std::shared_ptr<const cache_entry>& e,
                                             const static_request& request, caching how);
  std::optional<http::server_response> serve_file(const std::filesystem::path& file,
                                                  const static_request& request,
                                                  const std::string& cache_key) const;
  // The file of a mapping's cache key, from the cache or read into it; null when no file is
  // there or it is too big to cache.
  std::shared_ptr<const cache_entry> cached_file(std::size_t mapping, const std::string& key) const;
  // The first mapping from `from` on whose prefix the segments start with; npos when none.
  std::size_t mapping_of(std::span<const std::string_view> segments, std::size_t from) const;
  static_options options_;
  std::vector<std::vector<std::string>> prefixes_;  // each mapping's URL prefix, in segments
  std::unique_ptr<cache> cache_;
};

}  // namespace platform::web
