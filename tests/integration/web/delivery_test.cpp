// Static files and pages over HTTP as caches and browsers see them: validators and 304s,
// caching by kind of name, and gzip for the clients that ask for it.
#include <gtest/gtest.h>

#include "platform/web/asset_names.hpp"
#include "tests/support/gunzip.hpp"
#include "web_fixture.hpp"

namespace {

// The tests fetch static files and pages and check the headers that steer caches and compression.
// Expected tags, stamped names and bodies are worked out from big_css(), so they follow the
// stylesheet when it changes. ExpectTheSameBytesGzipped fetches a target with and without gzip,
// then holds HEAD and a range request to those two answers. Extra headers are passed as raw lines,
// each ending in a line break, so they can be joined together.
constexpr const char* accept_gzip = "Accept-Encoding: gzip, deflate, br\r\n";

// The name contains a digest of the content, so other bytes give another path.
std::string StampedBigCss() {
  return platform::web::stamped_path("/static/big.css", platform::web::content_digest(big_css()));
}

TEST(Delivery, ConditionalRequestsAnswer304) {
  auto first = web().request("GET", "/static/big.css");
  ASSERT_EQ(first.status, 200u);
  const auto etag = first.header("etag");
  const auto last_modified = first.header("last-modified");
  // The tag is the content digest in double quotes. A mismatch stops the test, because the cases
  // below are built from this value.
  ASSERT_EQ(etag, "\"" + platform::web::content_digest(big_css()) + "\"");

  struct conditional_case {
    std::string headers;
    unsigned status;
  };
  // One matching tag in a list is enough, and the weak form W/ matches too. The 1994 date is older
  // than the file, so the file counts as changed. In the last row the date alone would give 304,
  // but the stale tag forces a 200.
  const conditional_case cases[] = {
      {"If-None-Match: " + etag + "\r\n", 304},
      {"If-None-Match: \"stale\", " + etag + "\r\n", 304},
      {"If-None-Match: W/" + etag + "\r\n", 304},
      {"If-None-Match: \"stale\"\r\n", 200},
      {"If-Modified-Since: " + last_modified + "\r\n", 304},
      {"If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n", 200},
      // The tag decides when both are sent.
      {"If-None-Match: \"stale\"\r\nIf-Modified-Since: " + last_modified + "\r\n", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    for (const char* method : {"GET", "HEAD"}) {
      auto res = web().request(method, "/static/big.css", c.headers);
      EXPECT_EQ(res.status, c.status) << method;
      if (c.status == 304) {
        EXPECT_EQ(res.body, "");
        EXPECT_EQ(res.header("etag"), etag);
        // A 304 repeats the caching headers of the full answer, so a cache can renew the copy it
        // holds.
        EXPECT_EQ(res.header("cache-control"), first.header("cache-control"));
        EXPECT_EQ(res.header("vary"), "Accept-Encoding");
      }
    }
  }
}

TEST(Delivery, CachingByKindOfName) {
  struct caching_case {
    std::string target;
    const char* cache_control;
  };
  // 31536000 s is 365 days, which is sound only for a name that changes with its content. Plain
  // names may change underneath, so they are reused for 300 s, or 5 minutes, before a check.
  const caching_case cases[] = {
      {StampedBigCss(), "public, max-age=31536000, immutable"},
      {"/static/big.css", "public, max-age=300, must-revalidate"},
      {"/static/big.0123abcd.css", "public, max-age=300, must-revalidate"},  // not its stamp
      {"/static/sub/", "public, max-age=300, must-revalidate"},
      {"/favicon.ico", "public, max-age=300, must-revalidate"},
      {"/static/list/", "no-cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto res = web().request("GET", c.target);
    EXPECT_EQ(res.status, 200u);
    EXPECT_EQ(res.header("cache-control"), c.cache_control);
  }
  // A stamped name is the same file as the plain one.
  EXPECT_EQ(web().request("GET", StampedBigCss()).body, big_css());
  // A stamp does not make up for a file that does not exist.
  EXPECT_EQ(web().request("GET", "/static/missing.0123abcd.css").status, 404u);
}

// The same target as a client without gzip and one with it: the same bytes once unpacked.
void ExpectTheSameBytesGzipped(const std::string& target, const std::string& type) {
  SCOPED_TRACE(target);
  auto plain = web().request("GET", target);
  auto packed = web().request("GET", target, accept_gzip);
  ASSERT_EQ(plain.status, 200u);
  ASSERT_EQ(packed.status, 200u);
  EXPECT_EQ(plain.header("content-encoding"), "");
  EXPECT_EQ(packed.header("content-encoding"), "gzip");
  EXPECT_EQ(test_support::gunzip(packed.body), plain.body);
  EXPECT_LT(packed.body.size(), plain.body.size());
  EXPECT_EQ(packed.header("content-length"), std::to_string(packed.body.size()));
  for (const auto* res : {&plain, &packed}) {
    EXPECT_EQ(res->header("vary"), "Accept-Encoding");
    EXPECT_EQ(res->header("content-type"), type);
  }
  // HEAD announces what GET sends, coding and length included.
  for (const auto* get : {&plain, &packed}) {
    auto head = web().request("HEAD", target, get == &packed ? accept_gzip : "");
    EXPECT_EQ(head.status, 200u);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.header("content-encoding"), get->header("content-encoding"));
    EXPECT_EQ(head.header("content-length"), get->header("content-length"));
  }
  auto range = web().request("GET", target, std::string(accept_gzip) + "Range: bytes=0-99\r\n");
  if (!target.starts_with("/static/")) {
    // An action's answer has no ranges: the whole of it, in the coding asked for.
    EXPECT_EQ(range.status, 200u);
    EXPECT_EQ(range.header("content-range"), "");
    EXPECT_EQ(range.body, packed.body);
    return;
  }
  // A file's range is of the file's own bytes, whatever coding the client accepts.
  EXPECT_EQ(range.status, 206u);
  EXPECT_EQ(range.header("content-range"), "bytes 0-99/" + std::to_string(plain.body.size()));
  EXPECT_EQ(range.header("content-encoding"), "");
  EXPECT_EQ(range.body, plain.body.substr(0, 100));
  EXPECT_EQ(plain.header("accept-ranges"), "bytes");
}

TEST(Delivery, GzipAnswersUnpackToThePlainBytes) {
  ExpectTheSameBytesGzipped("/static/big.css", "text/css; charset=utf-8");
  ExpectTheSameBytesGzipped(StampedBigCss(), "text/css; charset=utf-8");
  ExpectTheSameBytesGzipped("/long", "text/html; charset=utf-8");
  // The helper only compares the answers with each other; this ties them to the real stylesheet.
  EXPECT_EQ(test_support::gunzip(web().request("GET", "/static/big.css", accept_gzip).body),
            big_css());
}

TEST(Delivery, NoGzipUnlessAskedForAndWorthIt) {
  struct plain_case {
    const char* target;
    const char* headers;
    bool varies;
  };
  // q=0 refuses gzip, and the * after it does not bring it back. The last column is true where
  // another client would get gzip, and false where no client does, so that Vary would only split
  // the cache.
  const plain_case cases[] = {
      {"/static/big.css", "", true},
      {"/static/big.css", "Accept-Encoding: gzip;q=0\r\n", true},
      {"/static/big.css", "Accept-Encoding: identity\r\n", true},
      {"/static/big.css", "Accept-Encoding: br\r\n", true},
      {"/long", "Accept-Encoding: gzip;q=0, *\r\n", true},
      {"/static/a.css", accept_gzip, false},  // tiny
      {"/", accept_gzip, false},              // a tiny page
      {"/favicon.ico", accept_gzip, false},   // an image
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.headers);
    auto res = web().request("GET", c.target, c.headers);
    EXPECT_EQ(res.status, 200u);
    EXPECT_EQ(res.header("content-encoding"), "");
    EXPECT_EQ(res.header("vary"), c.varies ? "Accept-Encoding" : "");
  }
}

}  // namespace
