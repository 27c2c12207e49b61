#include "platform/web/static_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <system_error>
#include <unordered_map>

#include "platform/http/codec.hpp"
#include "platform/text/http_date.hpp"
#include "platform/web/accept_encoding.hpp"
#include "platform/web/asset_names.hpp"
#include "platform/web/byte_ranges.hpp"
#include "platform/web/compression.hpp"
#include "platform/web/content_type.hpp"
#include "platform/web/entity_tag.hpp"
#include "platform/web/gzip.hpp"
#include "platform/web/listing.hpp"
#include "platform/web/path_segments.hpp"

namespace platform::web {

namespace fs = std::filesystem;
namespace bhttp = http::beast::http;

namespace {

// Big enough for the largest vendor script (Swagger UI's bundle, 1.8 MB), so it is stamped and
// gzipped too.
constexpr std::size_t cache_file_limit = 4 * 1024 * 1024;
constexpr std::size_t cache_total_limit = 64 * 1024 * 1024;
// Cached bodies from this size on are also kept in memory files, which the kernel sends
// without copying them; smaller ones cost less to copy than the extra system call.
constexpr std::size_t memory_file_min_size = 16 * 1024;

std::shared_ptr<const http::memory_file> memory_file_for(const std::string& bytes) {
  return bytes.size() >= memory_file_min_size ? http::memory_file::create(bytes) : nullptr;
}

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

// A file's ETag without reading it, from its modification time and size.
std::string stamp_etag(const struct stat& st) {
  char text[48];
  std::snprintf(text, sizeof text, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_mtime),
                static_cast<unsigned long long>(st.st_size));
  return text;
}

// What a file answer says about the file.
struct representation {
  std::string_view content_type;
  std::time_t mtime;
  std::string_view last_modified;
  std::string_view etag;
  std::string_view cache_control;
  bool varies = false;   // a gzip copy exists, so the answer depends on Accept-Encoding
  bool gzipped = false;  // the answer is that copy
};

bool not_modified(const representation& r, const static_request& request) {
  if (!request.if_none_match.empty()) return none_match_names(request.if_none_match, r.etag);
  if (request.if_modified_since.empty()) return false;
  const auto since = text::parse_http_date(request.if_modified_since);
  return since && r.mtime <= *since;
}

// The headers of a file answer, or the 304 when the browser's copy is current; a 304 carries
// the validators and caching of the 200 it stands for.
http::server_response file_answer(const representation& r, const static_request& request) {
  http::server_response res;
  res.headers.set(bhttp::field::last_modified, r.last_modified);
  res.headers.set(bhttp::field::etag, r.etag);
  res.headers.set(bhttp::field::cache_control, r.cache_control);
  if (r.varies) vary_on_accept_encoding(res.headers);
  if (not_modified(r, request)) {
    res.status = 304;
    return res;
  }
  res.headers.set(bhttp::field::accept_ranges, "bytes");
  res.headers.set(bhttp::field::content_type, r.content_type);
  if (r.gzipped) res.headers.set(bhttp::field::content_encoding, "gzip");
  return res;
}

// Turns a 200 file answer of size bytes into the answer to its Range: a 206 naming the part,
// returned for the caller to send (at most longest bytes of it), or a 416 without a body.
std::optional<byte_range> answer_range(http::server_response& res, const static_request& request,
                                       std::uint64_t size, std::uint64_t longest) {
  if (request.range.empty()) return std::nullopt;
  const auto choice =
      choose_range(request.range, request.if_range, size, res.headers[bhttp::field::etag],
                   res.headers[bhttp::field::last_modified]);
  if (choice.outcome == range_outcome::unsatisfiable) {
    res.status = 416;
    res.headers.erase(bhttp::field::content_type);
    res.headers.set(bhttp::field::content_range, unsatisfied_range(size));
    return std::nullopt;
  }
  if (choice.outcome != range_outcome::partial) return std::nullopt;
  byte_range part = choice.range;
  // A client asks again for what a shorter part leaves out.
  if (part.length() > longest) part.last = part.first + longest - 1;
  res.status = 206;
  res.headers.set(bhttp::field::content_range, content_range(part, size));
  return part;
}

// The most of an uncached file one part reads into memory.
constexpr std::uint64_t longest_file_part = 16 * 1024 * 1024;

std::optional<std::string> read_part(const fs::path& file, const byte_range& part) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(part.length(), '\0');
  if (!in.seekg(static_cast<std::streamoff>(part.first)) ||
      !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  return bytes;
}

// The cache key of a mapping's path: the mapping's number, then the segments below its prefix.
std::string cache_key(std::size_t mapping, std::span<const std::string_view> below, bool slash) {
  std::string key = std::to_string(mapping);
  key += ':';
  for (auto s : below) key.append("/").append(s);
  if (slash) key += '/';
  return key;
}

// The path below the mapping that a cache key names.
std::string_view key_rest(std::string_view key) {
  key.remove_prefix(key.find(':') + 1);
  if (key.ends_with('/')) key.remove_suffix(1);
  return key;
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

static_request static_request_of(const bhttp::request_header<>& head) {
  return {head[bhttp::field::if_modified_since], head[bhttp::field::if_none_match],
          head[bhttp::field::accept_encoding], head[bhttp::field::range],
          head[bhttp::field::if_range]};
}

struct static_files::cache_entry {
  fs::path path;
  file_stamp stamp;
  std::string content;
  std::string gzipped;  // empty: no gzip copy (not compressible, too small, or no gain)
  std::shared_ptr<const http::memory_file> content_file, gzipped_file;  // of large ones
  std::string_view content_type;
  std::string last_modified;
  std::string digest;  // of the content; empty for a file read but not kept
  std::string etag, gzip_etag;
  // Until then the entry is taken as current without looking at the disk.
  mutable std::atomic<std::chrono::steady_clock::rep> trusted_until;

  // The memory the cache counts for it.
  std::size_t held_bytes() const {
    return content.size() + gzipped.size() + (content_file ? content.size() : 0) +
           (gzipped_file ? gzipped.size() : 0);
  }
};

struct static_files::cache {
  using entry = cache_entry;
  steady_clock_fn clock;
  bool gzip;
  mutable std::shared_mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const entry>> entries;
  std::size_t bytes = 0;

  cache(steady_clock_fn c, bool g) : clock(c), gzip(g) {}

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
      bytes -= e->held_bytes();
      entries.erase(found);
    }
    return nullptr;
  }

  bool room_for(std::size_t size) const {
    std::shared_lock lock(mutex);
    return bytes + size <= cache_total_limit;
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
    if (!room_for(e->content.size())) {
      // Read for this answer only: not worth a digest or a gzip copy.
      e->etag = stamp_etag(st);
      return e;
    }
    e->digest = content_digest(e->content);
    e->etag = "\"" + e->digest + "\"";
    if (gzip && e->content.size() >= min_gzip_size && compressible_type(e->content_type)) {
      std::string packed = web::gzip(e->content, file_gzip_level);
      if (packed.size() < e->content.size()) {
        e->gzipped = std::move(packed);
        e->gzip_etag = "\"" + e->digest + "-gz\"";
      }
    }
    e->content_file = memory_file_for(e->content);
    e->gzipped_file = memory_file_for(e->gzipped);
    const std::size_t size = e->held_bytes();
    std::unique_lock lock(mutex);
    if (bytes + size > cache_total_limit || entries.count(key) != 0) return e;
    bytes += size;
    entries.emplace(key, e);
    return e;
  }
};

http::server_response static_files::cached_answer(const std::shared_ptr<const cache_entry>& e,
                                                  const static_request& request, caching how) {
  const bool varies = !e->gzipped.empty();
  // A part is a part of the file itself.
  const bool packed = varies && request.range.empty() && accepts_gzip(request.accept_encoding);
  auto res = file_answer(
      {e->content_type, e->stamp.mtime.tv_sec, e->last_modified, packed ? e->gzip_etag : e->etag,
       how == caching::immutable ? immutable_caching : short_caching, varies, packed},
      request);
  if (res.status != 200) return res;
  if (auto part = answer_range(res, request, e->content.size(), e->content.size())) {
    res.body = e->content.substr(part->first, part->length());
    return res;
  }
  // The content goes out from the cache itself, kept alive by the answer.
  if (res.status == 200) {
    res.shared_body = std::shared_ptr<const std::string>(e, packed ? &e->gzipped : &e->content);
    res.shared_file = packed ? e->gzipped_file : e->content_file;
  }
  return res;
}

static_files::static_files(static_options options)
    : options_(std::move(options)), cache_(std::make_unique<cache>(options_.clock, options_.gzip)) {
  for (const auto& m : options_.mappings) {
    auto segments = split_segments(m.url_prefix);
    prefixes_.emplace_back(segments.begin(), segments.end());
  }
}

static_files::~static_files() = default;

std::optional<http::server_response> static_files::serve_file(const fs::path& file,
                                                              const static_request& request,
                                                              const std::string& cache_key) const {
  if (auto e = cache_->store(cache_key, file))
    return cached_answer(e, request, caching::short_lived);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  const std::string last_modified = text::format_http_date(st.st_mtime);
  const std::string etag = stamp_etag(st);
  auto res = file_answer({content_type_for(file), st.st_mtime, last_modified, etag, short_caching},
                         request);
  if (res.status != 200) return res;
  if (auto part =
          answer_range(res, request, static_cast<std::uint64_t>(st.st_size), longest_file_part)) {
    auto bytes = read_part(file, *part);
    if (!bytes) return std::nullopt;
    res.body = std::move(*bytes);
  } else if (res.status == 200) {
    res.file = file;
  }
  return res;
}

std::shared_ptr<const static_files::cache_entry> static_files::cached_file(
    std::size_t mapping, const std::string& key) const {
  if (auto e = cache_->find(key)) return e;
  auto found = resolve_under(options_.mappings[mapping].directory, key_rest(key));
  if (found.kind != entry_kind::file) return nullptr;
  return cache_->store(key, found.path);
}

std::size_t static_files::mapping_of(std::span<const std::string_view> segments,
                                     std::size_t from) const {
  for (std::size_t i = from; i < prefixes_.size(); ++i) {
    const auto& prefix = prefixes_[i];
    if (prefix.size() <= segments.size() &&
        std::equal(prefix.begin(), prefix.end(), segments.begin()))
      return i;
  }
  return std::string::npos;
}

std::string static_files::stamped(std::string_view url_path) const {
  // Written paths only: with escapes the stamp could not be put into the name as it is read.
  if (url_path.find('%') != std::string_view::npos || url_path.ends_with('/'))
    return std::string(url_path);
  const auto segments = split_segments(url_path);
  for (auto i = mapping_of(segments, 0); i != std::string::npos; i = mapping_of(segments, i + 1)) {
    const auto below = std::span(segments).subspan(prefixes_[i].size());
    if (below.empty()) continue;
    auto e = cached_file(i, cache_key(i, below, false));
    if (e && !e->digest.empty()) return stamped_path(url_path, e->digest);
    if (e) break;
  }
  return std::string(url_path);
}

std::optional<http::server_response> static_files::serve(std::string_view path,
                                                         std::string_view query,
                                                         const static_request& request) const {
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
      if (auto e = cache_->find(key)) return cached_answer(e, request, caching::short_lived);
      return serve_file(found.path, request, key);
    }
  }

  for (auto i = mapping_of(segments, 0); i != std::string::npos; i = mapping_of(segments, i + 1)) {
    const auto& m = options_.mappings[i];
    const auto below = std::span(segments).subspan(prefixes_[i].size());
    // One key per mapping and normalised path: the cache holds only files it found.
    const std::string key = cache_key(i, below, slash);
    const std::string_view rest = key_rest(key);

    // A stamped name is looked up as the file it stamps first, so the usual request for an
    // unchanged file costs one cache lookup.
    std::shared_ptr<const cache_entry> stamped_file;
    if (!slash && !below.empty()) {
      if (auto split = split_stamp(below.back())) {
        auto unstamped = below.first(below.size() - 1);
        std::string unstamped_key = cache_key(i, unstamped, false);
        unstamped_key.append("/").append(split->name);
        stamped_file = cached_file(i, unstamped_key);
        if (stamped_file && stamped_file->digest.starts_with(split->stamp))
          return cached_answer(stamped_file, request, caching::immutable);
      }
    }
    if (auto e = cache_->find(key)) return cached_answer(e, request, caching::short_lived);

    auto found = resolve_under(m.directory, rest);
    if (found.kind == entry_kind::file) return serve_file(found.path, request, key);
    if (found.kind == entry_kind::none && stamped_file)
      return cached_answer(stamped_file, request, caching::short_lived);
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
    if (has_index) return serve_file(index.path, request, key);
    std::string page, error;
    std::string shown;
    for (auto s : segments) shown.append("/").append(s);
    shown += '/';
    if (!directory_listing(found.path, shown, page, error)) return std::nullopt;
    http::server_response res;
    res.headers.set(bhttp::field::content_type, "text/html; charset=utf-8");
    // A listing changes with the directory and has no validator: always asked for again.
    res.headers.set(bhttp::field::cache_control, "no-cache");
    res.body = std::move(page);
    return res;
  }
  return std::nullopt;
}

}  // namespace platform::web
