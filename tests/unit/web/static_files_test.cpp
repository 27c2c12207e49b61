/*
 * Tests how static_files maps a URL path to a file under a served directory and answers with its
 * content, a part of it, a 304, a redirect or a listing. Each test gets a fresh tree from the
 * fixture, with hidden files, symlinks and files outside the served directory as bait. An empty
 * result means that static_files has no answer for the path, which is different from an error
 * response. Small files are cached and checked against the disk again only after
 * revalidate_interval, so most caching tests pass in a clock they control and move it between
 * requests.
 */
#include "platform/web/static_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/web/asset_names.hpp"
#include "temp_dir.hpp"
#include "tests/support/gunzip.hpp"

namespace {

namespace fs = std::filesystem;
using namespace platform::web;
namespace bhttp = boost::beast::http;

// A clock the test moves on by hand.
std::atomic<std::chrono::steady_clock::rep> manual_ticks{0};
// A plain function, so it can be passed where steady_clock::now would go. The tick count is global
// and is not reset between tests, so tests may rely on differences only, not on absolute times.
std::chrono::steady_clock::time_point manual_clock() {
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(manual_ticks.load()));
}
void advance(std::chrono::steady_clock::duration d) { manual_ticks += d.count(); }

// A clock on which every reading is a revalidation interval after the one before.
std::atomic<std::chrono::steady_clock::rep> ticking_ticks{0};
// The atomic addition returns the new total, so threads reading at once still get different times.
// A cached file is therefore due for a check on each request, which makes the reload path run
// constantly under ConcurrentReadersSeeWholeVersions.
std::chrono::steady_clock::time_point ticking_clock() {
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(revalidate_interval).count();
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticking_ticks += step));
}

struct StaticFiles : ::testing::Test {
  temp_dir root;
  fs::path dir;
  void SetUp() override {
    // Only this directory is served. secret.txt and outside/ are its siblings under root, so
    // reaching them means having left it.
    dir = root.path / "static";
    root.write("static/a.css", "body{}");
    root.write("static/sub/index.html", "<p>index</p>");
    root.write("static/plain/x.txt", "x");
    root.write("static/plain/.env", "secret=1");
    root.write("static/.git/config", "[core]");
    root.write("static/%2e%2e/decoy.txt", "literal");
    root.write("secret.txt", "secret");
    root.write("outside/x.txt", "outside");
    // Relative link targets count from the directory the link is in: "../secret.txt" from static/
    // is root/secret.txt. The first two links lead out of the served directory, link_in stays
    // inside.
    fs::create_symlink("../secret.txt", dir / "link_out");
    fs::create_symlink("../outside", dir / "dir_out");
    fs::create_symlink("a.css", dir / "link_in");
  }
};

TEST_F(StaticFiles, ResolutionNeverLeavesTheDirectory) {
  struct resolve_case {
    std::string rest;
    entry_kind kind;
    const char* file;  // relative to dir, for found entries
  };
  // Leading slashes are optional and repeated ones count as one. A ".." step is refused even when
  // the path would end up inside again, as in "/sub/../a.css", and so are backslashes and names
  // that begin with a dot. The path with a NUL needs its explicit length of 11 (6 + 1 + 4
  // characters); without it the string would stop at the NUL and become "/a.css", which is found.
  const resolve_case cases[] = {
      {"/a.css", entry_kind::file, "a.css"},
      {"a.css", entry_kind::file, "a.css"},
      {"//a.css", entry_kind::file, "a.css"},
      {"/link_in", entry_kind::file, "a.css"},
      {"", entry_kind::directory, ""},
      {"/", entry_kind::directory, ""},
      {"/sub", entry_kind::directory, "sub"},
      {"/missing.css", entry_kind::none, nullptr},
      {"/../secret.txt", entry_kind::none, nullptr},
      {"/sub/../../secret.txt", entry_kind::none, nullptr},
      {"/sub/../a.css", entry_kind::none, nullptr},
      {"/./a.css", entry_kind::none, nullptr},
      {"/..", entry_kind::none, nullptr},
      {"\\..\\secret.txt", entry_kind::none, nullptr},
      {"/sub\\..\\..\\secret.txt", entry_kind::none, nullptr},
      {std::string("/a.css\0.txt", 11), entry_kind::none, nullptr},
      {"/link_out", entry_kind::none, nullptr},
      {"/dir_out/x.txt", entry_kind::none, nullptr},
      {"/dir_out", entry_kind::none, nullptr},
      {"/%2e%2e/decoy.txt", entry_kind::file, "%2e%2e/decoy.txt"},  // a name, not a step up
      {"/%2e%2e/secret.txt", entry_kind::none, nullptr},
      {"/plain/.env", entry_kind::none, nullptr},
      {"/.git/config", entry_kind::none, nullptr},
      {"/.git", entry_kind::none, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    auto r = resolve_under(dir, c.rest);
    EXPECT_EQ(r.kind, c.kind);
    // A null file marks the rows that find nothing, so there is no path to compare. The empty
    // string is not null: it stands for the served directory itself.
    if (c.file) {
      EXPECT_EQ(r.path, fs::canonical(dir / c.file));
    }
  }
  // A served directory that does not exist finds nothing, it does not throw.
  EXPECT_EQ(resolve_under(root.path / "nowhere", "/a.css").kind, entry_kind::none);
}

TEST_F(StaticFiles, ServesFilesWithTypeAndDate) {
  fs::last_write_time(dir / "a.css", fs::file_time_type::clock::now() - std::chrono::hours(2));
  // After the mappings come two switches, directory listings and then favicon.ico and robots.txt
  // at the root. A clock and the gzip switch may follow, as later tests do.
  static_files files({{{"/static", dir}}, false, false});
  auto res = files.serve("/static/a.css", "", {});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200u);
  EXPECT_EQ(res->body_text(), "body{}");
  EXPECT_EQ(res->headers[bhttp::field::content_type], "text/css; charset=utf-8");
  std::string last_modified(res->headers[bhttp::field::last_modified]);
  EXPECT_NE(last_modified.find(" GMT"), std::string::npos);

  // The date just sent is sent back, and an equal date already counts as not modified. The 1994
  // date below is older than the file, so the content is sent again.
  auto again = files.serve("/static/a.css", "", {.if_modified_since = last_modified});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304u);
  EXPECT_TRUE(again->body_text().empty());
  auto older =
      files.serve("/static/a.css", "", {.if_modified_since = "Sun, 06 Nov 1994 08:49:37 GMT"});
  ASSERT_TRUE(older);
  EXPECT_EQ(older->status, 200u);

  // A prefix matches whole path segments, so "/staticx/a.css" does not fall under "/static".
  for (const char* path : {"/static/../secret.txt", "/static/missing", "/staticx/a.css", "/a.css",
                           "/static/link_out", "/static/sub/../../secret.txt"}) {
    EXPECT_FALSE(files.serve(path, "", {})) << path;
  }
}

TEST_F(StaticFiles, ASingleRangeIsAnsweredWithThatPart) {
  // A cached file, and one too large for the cache, which is read from the disk.
  const std::string big(5 * 1024 * 1024, 'b');
  root.write("static/big.bin", big);
  root.write("static/text.txt", "0123456789");
  static_files files({{{"/static", dir}}, false, false, std::chrono::steady_clock::now, true});
  for (const std::string path : {"/static/text.txt", "/static/big.bin"}) {
    SCOPED_TRACE(path);
    const std::string content = path.ends_with(".txt") ? "0123456789" : big;
    const std::string size = std::to_string(content.size());
    // The tag and date of this full answer feed the If-Range cases below. No gzip copy is made of
    // either file, one being tiny and the other not cached, so the tag belongs to the plain
    // content.
    auto whole = files.serve(path, "", {.accept_encoding = "gzip"});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200u);
    EXPECT_EQ(whole->headers[bhttp::field::accept_ranges], "bytes");
    const std::string etag(whole->headers[bhttp::field::etag]);
    const std::string date(whole->headers[bhttp::field::last_modified]);

    struct Case {
      std::string range, if_range;
      unsigned status;
      std::string content_range;
    };
    // For the ten bytes of text.txt, "-3" means the last three, 7-9/10, and "10-" starts just past
    // the end, which is a 416 giving the size alone. If-Range accepts the current tag or date;
    // with any other tag the file may have changed, so the whole of it is sent. Two ranges in one
    // request are also answered with the whole file.
    const std::vector<Case> cases{
        {"bytes=2-4", "", 206, "bytes 2-4/" + size},
        {"bytes=-3", etag, 206,
         "bytes " + std::to_string(content.size() - 3) + "-" + std::to_string(content.size() - 1) +
             "/" + size},
        {"bytes=1-1", date, 206, "bytes 1-1/" + size},
        {"bytes=" + size + "-", "", 416, "bytes */" + size},
        {"bytes=2-4", "\"not-this\"", 200, ""},
        {"bytes=0-1,3-4", "", 200, ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.range + " " + c.if_range);
      // A part is never the gzip copy's, whatever the client accepts.
      auto res = files.serve(path, "",
                             {.accept_encoding = "gzip", .range = c.range, .if_range = c.if_range});
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, c.status);
      EXPECT_EQ(res->headers[bhttp::field::content_range], c.content_range);
      if (c.status == 206) {
        EXPECT_EQ(res->headers[bhttp::field::content_encoding], "");
        auto dash = c.content_range.find('-'), slash = c.content_range.find('/');
        // The bounds are read back from the expected header. In "bytes 2-4/10" the first number
        // starts at index 6, the dash is at 7 and the slash at 9, giving 2 and 4, and the body
        // must be the 4 - 2 + 1 = 3 bytes "234".
        const auto first = std::stoull(c.content_range.substr(6, dash - 6));
        const auto last = std::stoull(c.content_range.substr(dash + 1, slash - dash - 1));
        EXPECT_EQ(res->body_text(), content.substr(first, last - first + 1));
      }
      if (c.status == 416) {
        EXPECT_EQ(res->body_text(), "");
      }
    }
  }
}

TEST_F(StaticFiles, CachedFilesAreRevalidatedWithinTheInterval) {
  static_files files({{{"/static", dir}}, false, false, manual_clock});
  // One tick short of the interval. Together with rest it makes exactly one interval, so the steps
  // below test both sides of the boundary, and an age equal to the interval is already due for a
  // check.
  const auto almost = std::chrono::duration_cast<std::chrono::steady_clock::duration>(revalidate_interval) -
                      std::chrono::steady_clock::duration(1);
  const auto rest = std::chrono::steady_clock::duration(1);
  ASSERT_EQ(files.serve("/static/a.css", "", {})->body_text(), "body{}");
  root.write("static/a.css", "body{color:red}");
  // Moves the file's date clearly away from the cached one, so the change is seen however coarse
  // the file system's timestamps are.
  fs::last_write_time(dir / "a.css", fs::file_time_type::clock::now() + std::chrono::hours(1));
  // Within the interval the cached copy is served without a look at the disk...
  advance(almost);
  EXPECT_EQ(files.serve("/static/a.css", "", {})->body_text(), "body{}");
  // ...and once it has passed, the file as it is now.
  advance(rest);
  EXPECT_EQ(files.serve("/static/a.css", "", {})->body_text(), "body{color:red}");

  // A check that finds the file unchanged trusts it for another interval.
  advance(almost);
  fs::remove(dir / "a.css");
  // The deleted file is still served, because the reload above started a new interval and this
  // request is one tick short of its end.
  EXPECT_EQ(files.serve("/static/a.css", "", {})->body_text(), "body{color:red}");
  advance(rest);
  EXPECT_FALSE(files.serve("/static/a.css", "", {}));

  // A file swapped for a symlink out of the directory is not served from the cache either.
  root.write("static/b.css", "b");
  ASSERT_EQ(files.serve("/static/b.css", "", {})->body_text(), "b");
  fs::remove(dir / "b.css");
  fs::create_symlink("../secret.txt", dir / "b.css");
  advance(almost + rest);
  // The check after the interval has to resolve the path again, not just compare dates, or the
  // link would lead to the file outside.
  EXPECT_FALSE(files.serve("/static/b.css", "", {}));
}

TEST_F(StaticFiles, CachedAnswersShareTheContent) {
  static_files files({{{"/static", dir}}, false, false, manual_clock});
  auto first = files.serve("/static/a.css", "", {});
  auto second = files.serve("/static/a.css", "", {});
  ASSERT_TRUE(first && second && first->shared_body && second->shared_body);
  // The same pointer, not just equal text: a cached answer does not copy the content.
  EXPECT_EQ(first->shared_body.get(), second->shared_body.get());
  EXPECT_EQ(*second->shared_body, "body{}");
  // An answer keeps its content even after the cache dropped the entry.
  fs::remove(dir / "a.css");
  advance(revalidate_interval);
  EXPECT_FALSE(files.serve("/static/a.css", "", {}));
  // The answer shares ownership of the content, so dropping the cache entry does not free it while
  // first is alive.
  EXPECT_EQ(first->body_text(), "body{}");
}

TEST_F(StaticFiles, ConcurrentReadersSeeWholeVersions) {
  static_files files({{{"/static", dir}}, false, false, ticking_clock});
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // The threads use files and done by reference, so they must be joined before either goes out
    // of scope.
    readers.emplace_back([&] {
      while (!done) {
        auto res = files.serve("/static/a.css", "", {});
        if (!res) continue;  // between a removal and the next version
        // With position 0, rfind can match only at the start, so this is a prefix test.
        EXPECT_TRUE(res->body_text().empty() || res->body_text() == "body{}" ||
                    res->body_text().rfind("version ", 0) == 0)
            << res->body;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    // Written beside and renamed into place, as deployments do.
    root.write("static/next.css", "version " + std::to_string(i));
    // Gives each version a date of its own. The size would not tell them apart: "version 10" and
    // "version 11" have the same length.
    fs::last_write_time(dir / "next.css",
                        fs::file_time_type::clock::now() + std::chrono::seconds(i + 1));
    // A rename within one file system replaces the name in one step, so a reader opens either the
    // old file or the new one, never a half-written one.
    fs::rename(dir / "next.css", dir / "a.css");
  }
  done = true;
  for (auto& r : readers) r.join();
  // This request reads the clock again and so checks the disk, which by now holds the last
  // version.
  EXPECT_EQ(files.serve("/static/a.css", "", {})->body_text(), "version 199");
}

TEST_F(StaticFiles, StrongETagsFromTheContentAnswer304) {
  static_files files({{{"/static", dir}}, false, false, manual_clock});
  auto res = files.serve("/static/a.css", "", {});
  ASSERT_TRUE(res);
  const std::string etag(res->headers[bhttp::field::etag]);
  // The double quotes are part of the header value, so a tag built by hand has to include them.
  EXPECT_EQ(etag, "\"" + content_digest("body{}") + "\"");
  std::string last_modified(res->headers[bhttp::field::last_modified]);

  auto same = files.serve("/static/a.css", "", {.if_none_match = etag});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 304u);
  EXPECT_TRUE(same->body_text().empty());
  // A 304 has no body but repeats the tag and the caching rule, so the client can refresh its
  // stored copy.
  EXPECT_EQ(same->headers[bhttp::field::etag], etag);
  EXPECT_EQ(same->headers[bhttp::field::cache_control], short_caching);
  // If-None-Match decides alone when it is there: a current date does not make a changed tag
  // current, and an old date does not make a current tag stale.
  EXPECT_EQ(files.serve("/static/a.css", "", {last_modified, "\"other\""})->status, 200u);
  EXPECT_EQ(files.serve("/static/a.css", "", {"Sun, 06 Nov 1994 08:49:37 GMT", etag})->status,
            304u);
  // "*" matches whatever the file contains, as long as there is one.
  EXPECT_EQ(files.serve("/static/a.css", "", {.if_none_match = "*"})->status, 304u);

  // Another content, another tag, after the revalidation interval.
  root.write("static/a.css", "body{color:red}");
  fs::last_write_time(dir / "a.css", fs::file_time_type::clock::now() + std::chrono::hours(1));
  advance(revalidate_interval);
  auto changed = files.serve("/static/a.css", "", {.if_none_match = etag});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200u);
  EXPECT_EQ(changed->body_text(), "body{color:red}");
  EXPECT_NE(changed->headers[bhttp::field::etag], etag);
}

TEST_F(StaticFiles, StampedNamesAreTheFileForGoodAndOthersBriefly) {
  static_files files({{{"/static", dir}}, false, false, manual_clock});
  const std::string stamped = files.stamped("/static/a.css");
  EXPECT_EQ(stamped, stamped_path("/static/a.css", content_digest("body{}")));
  // A path that cannot be stamped comes back unchanged, so the caller can use the result as a link
  // either way. That covers a missing file, a path outside the mappings, a directory and a name
  // written with an escape.
  EXPECT_EQ(files.stamped("/static/missing.css"), "/static/missing.css");
  EXPECT_EQ(files.stamped("/elsewhere/a.css"), "/elsewhere/a.css");
  EXPECT_EQ(files.stamped("/static/sub/"), "/static/sub/");
  EXPECT_EQ(files.stamped("/static/a%2Ecss"), "/static/a%2Ecss");

  struct caching_case {
    std::string path;
    std::string_view cache_control;
  };
  // Long caching is given only when the stamp in the name matches the present content, because
  // only then can the answer under that name never need to change.
  const caching_case cases[] = {
      {stamped, immutable_caching},
      {"/static/a.css", short_caching},
      {"/static/sub/", short_caching},            // an index file
      {"/static/a.0123abcd.css", short_caching},  // a stamp of other content: the file as it is now
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = files.serve(c.path, "", {});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200u);
    EXPECT_EQ(res->headers[bhttp::field::cache_control], c.cache_control);
    EXPECT_FALSE(res->body_text().empty());
  }
  EXPECT_EQ(files.serve(stamped, "", {})->body_text(), "body{}");
  // Without its stamp the name is missing.css, which does not exist, so there is nothing to fall
  // back on.
  EXPECT_FALSE(files.serve("/static/missing.0123abcd.css", "", {}));

  // A file whose own name looks stamped is served under that name.
  root.write("static/lib.0123abcd.js", "own");
  auto own = files.serve("/static/lib.0123abcd.js", "", {});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->body_text(), "own");
  EXPECT_EQ(own->headers[bhttp::field::cache_control], short_caching);

  // Once the file changes, the old stamp no longer promises its content.
  root.write("static/a.css", "body{color:red}");
  fs::last_write_time(dir / "a.css", fs::file_time_type::clock::now() + std::chrono::hours(1));
  advance(revalidate_interval);
  // A page that still links to the old stamp gets the present file and no 404, but with short
  // caching, so the new content is not kept for good under the old name.
  auto old = files.serve(stamped, "", {});
  ASSERT_TRUE(old);
  EXPECT_EQ(old->body_text(), "body{color:red}");
  EXPECT_EQ(old->headers[bhttp::field::cache_control], short_caching);
  EXPECT_NE(files.stamped("/static/a.css"), stamped);
}

TEST_F(StaticFiles, GzipCopiesOfCompressibleFiles) {
  std::string css;
  // Repetitive text compresses well, which the size check below relies on.
  for (int i = 0; css.size() < 20000; ++i) css += ".c" + std::to_string(i) + "{color:#123}\n";
  root.write("static/big.css", css);
  // As long as the style sheet and even easier to compress, so leaving it unpacked can only be due
  // to its type.
  root.write("static/image.png", std::string(20000, 'p'));
  static_files files({{{"/static", dir}}, false, false, manual_clock, true});
  static_files plain({{{"/static", dir}}, false, false, manual_clock, false});

  auto identity = files.serve("/static/big.css", "", {});
  auto packed = files.serve("/static/big.css", "", {.accept_encoding = "gzip, br"});
  ASSERT_TRUE(identity && packed);
  EXPECT_EQ(identity->body_text(), css);
  EXPECT_EQ(identity->headers[bhttp::field::content_encoding], "");
  EXPECT_EQ(packed->headers[bhttp::field::content_encoding], "gzip");
  EXPECT_EQ(test_support::gunzip(packed->body_text()), css);
  EXPECT_LT(packed->body_text().size(), css.size() / 4);
  // Both answers need Vary, the plain one too, or a shared cache could hand one client the coding
  // meant for another.
  for (const auto* res : {&*identity, &*packed}) {
    EXPECT_EQ(res->headers[bhttp::field::vary], "Accept-Encoding");
    EXPECT_EQ(res->headers[bhttp::field::content_type], "text/css; charset=utf-8");
  }
  // Each coding is a representation of its own, with a tag of its own.
  const std::string packed_tag(packed->headers[bhttp::field::etag]);
  EXPECT_NE(packed_tag, identity->headers[bhttp::field::etag]);
  EXPECT_EQ(
      files.serve("/static/big.css", "", {.if_none_match = packed_tag, .accept_encoding = "gzip"})
          ->status,
      304u);
  // The tag is compared with that of the copy this request would get. Without Accept-Encoding that
  // is the plain file, so the gzip tag does not match and the content is sent.
  auto other_coding = files.serve("/static/big.css", "", {.if_none_match = packed_tag});
  EXPECT_EQ(other_coding->status, 200u);
  EXPECT_EQ(other_coding->body_text(), css);
  // The copy is made once: answers share it.
  auto again = files.serve("/static/big.css", "", {.accept_encoding = "gzip"});
  EXPECT_EQ(again->shared_body.get(), packed->shared_body.get());

  // Refused gzip, a compressed type, a tiny file, or gzip off: the file as it is, no Vary.
  struct plain_case {
    // Points to one of the two instances above, so the same request can be tried with gzip on and
    // off.
    const static_files* files;
    const char* path;
    const char* accept_encoding;
  };
  for (const auto& c : {plain_case{&files, "/static/big.css", "gzip;q=0"},
                        plain_case{&files, "/static/image.png", "gzip"},
                        plain_case{&files, "/static/a.css", "gzip"},
                        plain_case{&plain, "/static/big.css", "gzip"}}) {
    SCOPED_TRACE(std::string(c.path) + " " + c.accept_encoding);
    auto res = c.files->serve(c.path, "", {.accept_encoding = c.accept_encoding});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->headers[bhttp::field::content_encoding], "");
    // Only the "gzip;q=0" row has Vary: that file has a gzip copy and the client turned it down,
    // so the answer did depend on the header. For the other three no copy exists, whatever the
    // client accepts.
    EXPECT_EQ(res->headers[bhttp::field::vary] == "Accept-Encoding",
              std::string_view(c.accept_encoding) == "gzip;q=0");
  }
}

TEST_F(StaticFiles, LargeFilesAreSentFromDisk) {
  root.write("static/big.bin", std::string(5 * 1024 * 1024, 'x'));
  static_files files({{{"/static", dir}}, false, false});
  auto res = files.serve("/static/big.bin", "", {});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200u);
  // The response names the file to send and does not carry its content.
  ASSERT_TRUE(res->file);
  EXPECT_EQ(*res->file, fs::canonical(dir / "big.bin"));
  EXPECT_EQ(res->headers[bhttp::field::content_type], "application/octet-stream");
  // Not read, so tagged by date and size, not stamped, and never gzipped.
  const std::string etag(res->headers[bhttp::field::etag]);
  EXPECT_FALSE(etag.empty());
  EXPECT_EQ(files.serve("/static/big.bin", "", {.if_none_match = etag})->status, 304u);
  EXPECT_EQ(files.stamped("/static/big.bin"), "/static/big.bin");
}

TEST_F(StaticFiles, Directories) {
  static_files listing({{{"/static", dir}}, true, false});
  // The slash is added by a redirect so that relative links in the page resolve inside the
  // directory. The query string goes along exactly as it came, with "%20" still escaped.
  auto redirect = listing.serve("/static/sub", "a=1&b=%20", {});
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 302u);
  EXPECT_EQ(redirect->headers[bhttp::field::location], "/static/sub/?a=1&b=%20");
  // The target is rebuilt from the segments, never a scheme-relative "//host".
  auto doubled = listing.serve("//static//sub", "", {});
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->headers[bhttp::field::location], "/static/sub/");

  // An index.html takes precedence even though listings are on.
  auto index = listing.serve("/static/sub/", "", {});
  ASSERT_TRUE(index);
  EXPECT_EQ(index->body_text(), "<p>index</p>");
  EXPECT_EQ(index->headers[bhttp::field::content_type], "text/html; charset=utf-8");

  auto list = listing.serve("/static/plain/", "", {});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200u);
  EXPECT_NE(list->body_text().find("<title>Index of /static/plain/</title>"), std::string::npos);
  // The "./" in front keeps a name with a colon in it from being read as a URL scheme.
  EXPECT_NE(list->body_text().find("href=\"./x.txt\""), std::string::npos);
  EXPECT_EQ(list->body_text().find(".env"), std::string::npos) << list->body_text();
  EXPECT_EQ(listing.serve("/static/", "", {})->body_text().find(".git"), std::string::npos);

  auto top = listing.serve("/static", "", {});
  ASSERT_TRUE(top);
  EXPECT_EQ(top->headers[bhttp::field::location], "/static/");

  // Without listings a directory without index.html is not answered here.
  static_files bare({{{"/static", dir}}, false, false});
  EXPECT_FALSE(bare.serve("/static/plain/", "", {}));
  // No redirect either, since the address with the slash would have no answer. /static/sub still
  // redirects because it has an index.html.
  EXPECT_FALSE(bare.serve("/static/plain", "", {}));
  ASSERT_TRUE(bare.serve("/static/sub/", "", {}));
  EXPECT_EQ(bare.serve("/static/sub", "", {})->status, 302u);
}

TEST_F(StaticFiles, FaviconFromWorkingDirectoryElseStatic) {
  root.write("static/favicon.ico", "static icon");
  root.write("static/robots.txt", "static robots");
  auto cwd = fs::current_path();
  fs::current_path(root.path);
  static_files files({{{"/static", dir}}, false, true});
  // There is no favicon.ico in the working directory yet, so the one under /static is used.
  EXPECT_EQ(files.serve("/favicon.ico", "", {})->body_text(), "static icon");
  EXPECT_EQ(files.serve("/robots.txt", "", {})->body_text(), "static robots");
  root.write("favicon.ico", "own icon");
  // The file just written wins on the next request, although the static icon was already served:
  // the working directory is looked at first each time.
  EXPECT_EQ(files.serve("/favicon.ico", "", {})->body_text(), "own icon");
  EXPECT_EQ(files.serve("/favicon.ico", "", {})->headers[bhttp::field::content_type],
            "image/x-icon");

  static_files off({{{"/static", dir}}, false, false});
  EXPECT_FALSE(off.serve("/favicon.ico", "", {}));
  // Restored at the end because the icon lookups above depend on it, and before root removes the
  // directory the process is standing in.
  fs::current_path(cwd);
}

}  // namespace
