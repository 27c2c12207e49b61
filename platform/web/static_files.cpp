#include "platform/web/static_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <unordered_map>

#include "platform/http/codec.hpp"
#include "platform/web/content_type.hpp"
#include "platform/text/http_date.hpp"
#include "platform/web/listing.hpp"
#include "platform/web/path_segments.hpp"

namespace platform::web {

namespace fs = std::filesystem;
namespace bhttp = http::beast::http;

namespace {

constexpr std::size_t cache_file_limit = 1024 * 1024;
constexpr std::size_t cache_total_limit = 64 * 1024 * 1024;

bool inside(const fs::path& root, const fs::path& p) {
  return std::mismatch(root.begin(), root.end(), p.begin(), p.end()).first == root.end();
}

struct file_stamp {
  off_t size = 0;
  struct timespec mtime {};
  bool operator==(const file_stamp& o) const {
    return size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

file_stamp stamp_of(const struct stat& st) { return {st.st_size, st.st_mtim}; }

// The headers of a file answer, or the 304 when the browser's copy is current.
http::server_response file_answer(std::string_view content_type, std::time_t mtime,
                                  const std::string& last_modified,
                                  std::string_view if_modified_since) {
  http::server_response res;
  res.headers.set(bhttp::field::last_modified, last_modified);
  if (!if_modified_since.empty()) {
    auto since = text::parse_http_date(if_modified_since);
    if (since && mtime <= *since) {
      res.status = 304;
      return res;
    }
  }
  res.headers.set(bhttp::field::content_type, content_type);
  return res;
}

}  // namespace

resolved_entry resolve_under(const fs::path& dir, std::string_view rest) {
  if (rest.find('\0') != std::string_view::npos || rest.find('\\') != std::string_view::npos)
    return {};
  std::error_code ec;
  fs::path root = fs::canonical(dir, ec);
  if (ec) return {};
  fs::path candidate = root;
  for (auto segment : split_segments(rest)) {
    // "." and "..", and names kept out of sight (.git, .env, .htpasswd).
    if (segment.front() == '.') return {};
    candidate /= fs::path(std::string(segment));
  }
  fs::path real = fs::canonical(candidate, ec);
  if (ec || !inside(root, real)) return {};
  auto status = fs::status(real, ec);
  if (ec) return {};
  if (fs::is_regular_file(status)) return {entry_kind::file, std::move(real)};
  if (fs::is_directory(status)) return {entry_kind::directory, std::move(real)};
  return {};
}

struct static_files::cache_entry {
  fs::path path;
  file_stamp stamp;
  std::string content;
  std::string_view content_type;
  std::string last_modified;
  // Until then the entry is taken as current without looking at the disk.
  mutable std::atomic<std::chrono::steady_clock::rep> trusted_until;
};

struct static_files::cache {
  using entry = cache_entry;
  steady_clock_fn clock;
  mutable std::shared_mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const entry>> entries;
  std::size_t bytes = 0;

  explicit cache(steady_clock_fn c) : clock(c) {}

  std::shared_ptr<const entry> find(const std::string& key) {
    std::shared_ptr<const entry> e;
    {
      std::shared_lock lock(mutex);
      auto found = entries.find(key);
      if (found == entries.end()) return nullptr;
      e = found->second;
    }
    const auto now = clock().time_since_epoch().count();
    if (now < e->trusted_until.load(std::memory_order_relaxed)) return e;
    struct stat st {};
    // The cached path was checked when it was stored; it must still be that regular file.
    if (::lstat(e->path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && stamp_of(st) == e->stamp) {
      e->trusted_until.store(now + trust_span(), std::memory_order_relaxed);
      return e;
    }
    std::unique_lock lock(mutex);
    auto found = entries.find(key);
    if (found != entries.end() && found->second == e) {
      bytes -= e->content.size();
      entries.erase(found);
    }
    return nullptr;
  }

  static std::chrono::steady_clock::rep trust_span() {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(revalidate_interval).count();
  }

  // Reads a small file whole; null when it is too big, unreadable or the cache is full.
  std::shared_ptr<const entry> store(const std::string& key, const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    auto e = std::make_shared<entry>();
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::size_t>(st.st_size) <= cache_file_limit;
    if (ok) {
      e->content.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      while (ok && done < e->content.size()) {
        auto n = ::read(fd, e->content.data() + done, e->content.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
      }
    }
    ::close(fd);
    if (!ok) return nullptr;
    e->path = path;
    e->stamp = stamp_of(st);
    e->content_type = content_type_for(path);
    e->last_modified = text::format_http_date(st.st_mtime);
    e->trusted_until.store(clock().time_since_epoch().count() + trust_span(), std::memory_order_relaxed);
    std::unique_lock lock(mutex);
    if (bytes + e->content.size() > cache_total_limit || entries.count(key) != 0) return e;
    bytes += e->content.size();
    entries.emplace(key, e);
    return e;
  }
};

http::server_response static_files::cached_answer(const std::shared_ptr<const cache_entry>& e,
                                                  std::string_view if_modified_since) {
  auto res = file_answer(e->content_type, e->stamp.mtime.tv_sec, e->last_modified, if_modified_since);
  // The content goes out from the cache itself, kept alive by the answer.
  if (res.status == 200) res.shared_body = std::shared_ptr<const std::string>(e, &e->content);
  return res;
}

static_files::static_files(static_options options)
    : options_(std::move(options)), cache_(std::make_unique<cache>(options_.clock)) {
  for (const auto& m : options_.mappings) {
    auto segments = split_segments(m.url_prefix);
    prefixes_.emplace_back(segments.begin(), segments.end());
  }
}

static_files::~static_files() = default;

std::optional<http::server_response> static_files::serve_file(const fs::path& file,
                                                              std::string_view if_modified_since,
                                                              const std::string& cache_key) const {
  if (auto e = cache_->store(cache_key, file)) return cached_answer(e, if_modified_since);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  auto res = file_answer(content_type_for(file), st.st_mtime, text::format_http_date(st.st_mtime),
                         if_modified_since);
  if (res.status == 200) res.file = file;
  return res;
}

std::optional<http::server_response> static_files::serve(std::string_view path,
                                                         std::string_view query,
                                                         std::string_view if_modified_since) const {
  auto segments = split_segments(path);
  const bool slash = !path.empty() && path.back() == '/';

  if (options_.favicon && segments.size() == 1 &&
      (segments[0] == "favicon.ico" || segments[0] == "robots.txt")) {
    // Resolved on every request, so a file that appears in the working directory wins at once.
    auto found = resolve_under(fs::current_path(), segments[0]);
    for (auto m = options_.mappings.begin();
         found.kind != entry_kind::file && m != options_.mappings.end(); ++m) {
      found = resolve_under(m->directory, segments[0]);
    }
    if (found.kind == entry_kind::file) {
      std::string key = "file:" + found.path.string();
      if (auto e = cache_->find(key)) return cached_answer(e, if_modified_since);
      return serve_file(found.path, if_modified_since, key);
    }
  }

  for (std::size_t i = 0; i < options_.mappings.size(); ++i) {
    const auto& m = options_.mappings[i];
    const auto& prefix = prefixes_[i];
    if (prefix.size() > segments.size() ||
        !std::equal(prefix.begin(), prefix.end(), segments.begin())) {
      continue;
    }
    // One key per mapping and normalised path: the cache holds only files it found.
    std::string key = std::to_string(i);
    key += ':';
    const auto rest_start = key.size();
    for (auto s = segments.begin() + static_cast<std::ptrdiff_t>(prefix.size());
         s != segments.end(); ++s) {
      key += '/';
      key.append(*s);
    }
    if (slash) key += '/';
    const std::string_view rest =
        std::string_view(key).substr(rest_start, key.size() - rest_start - (slash ? 1 : 0));
    if (auto e = cache_->find(key)) return cached_answer(e, if_modified_since);

    auto found = resolve_under(m.directory, rest);
    if (found.kind == entry_kind::file) return serve_file(found.path, if_modified_since, key);
    if (found.kind != entry_kind::directory) continue;

    auto index = resolve_under(m.directory, std::string(rest).append("/index.html"));
    bool has_index = index.kind == entry_kind::file;
    if (!has_index && !options_.listings) continue;
    if (!slash) {
      // Rebuilt from the decoded segments, so the target is always a local path.
      std::string location;
      for (auto s : segments) location.append("/").append(http::path_segment_escape(s));
      location += '/';
      if (!query.empty()) location.append("?").append(query);
      http::server_response res;
      res.status = 302;
      res.headers.set(bhttp::field::location, location);
      return res;
    }
    if (has_index) return serve_file(index.path, if_modified_since, key);
    std::string page, error;
    std::string shown;
    for (auto s : segments) shown.append("/").append(s);
    shown += '/';
    if (!directory_listing(found.path, shown, page, error)) return std::nullopt;
    http::server_response res;
    res.headers.set(bhttp::field::content_type, "text/html; charset=utf-8");
    res.body = std::move(page);
    return res;
  }
  return std::nullopt;
}

}  // namespace platform::web
