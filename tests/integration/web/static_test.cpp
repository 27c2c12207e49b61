// Static files over HTTP: mappings, listings, redirects, favicon, caching headers, traversal.
#include <gtest/gtest.h>

#include <fstream>

#include "web_fixture.hpp"

namespace {

TEST(Static, FilesWithTypeLengthAndDate) {
  auto res = web().request("GET", "/static/a.css");
  EXPECT_EQ(res.status, 200u);
  EXPECT_EQ(res.body, "body{}");
  EXPECT_EQ(res.header("content-type"), "text/css; charset=utf-8");
  EXPECT_EQ(res.header("content-length"), "6");
  auto last_modified = res.header("last-modified");
  ASSERT_FALSE(last_modified.empty());

  // HEAD must announce the length GET would send, 6 bytes, while sending no body.
  auto head = web().request("HEAD", "/static/a.css");
  EXPECT_EQ(head.status, 200u);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("content-length"), "6");

  // The server's own date is sent back unchanged, so the file is not newer than the client's copy
  // and 304 is due.
  auto cached =
      web().request("GET", "/static/a.css", "If-Modified-Since: " + last_modified + "\r\n");
  EXPECT_EQ(cached.status, 304u);
  EXPECT_EQ(cached.body, "");
  // The fixture writes the file at set-up, long after this 1994 date, so the full file is sent
  // again.
  auto stale =
      web().request("GET", "/static/a.css", "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n");
  EXPECT_EQ(stale.status, 200u);
}

TEST(Static, DirectoriesRedirectListAndIndex) {
  // The query string has to survive the redirect byte for byte: %20 stays encoded.
  auto redirect = web().request("GET", "/static/sub?x=1&y=%20");
  EXPECT_EQ(redirect.status, 302u);
  EXPECT_EQ(redirect.header("location"), "/static/sub/?x=1&y=%20");
  EXPECT_EQ(web().request("GET", "/static/sub/").body, "<p>sub index</p>");

  auto swagger = web().request("GET", "/swagger");
  EXPECT_EQ(swagger.status, 302u);
  EXPECT_EQ(swagger.header("location"), "/swagger/");
  EXPECT_EQ(web().request("GET", "/swagger/").body, "swagger ui");

  // static/list has no index.html, unlike static/sub, so it is the one that gets a listing.
  auto listing = web().request("GET", "/static/list/");
  EXPECT_EQ(listing.status, 200u);
  EXPECT_EQ(listing.header("content-type"), "text/html; charset=utf-8");
  // The file name is encoded in two ways: percent escapes in the link and HTML entities in the
  // visible text. Mixing them up would break the link or the markup.
  EXPECT_NE(
      listing.body.find("<a href=\"./%3Codd%3E%20%26%20name.txt\">&lt;odd&gt; &amp; name.txt</a>"),
      std::string::npos)
      << listing.body;
  // Following the listed link must lead back to the file with the odd name.
  EXPECT_EQ(web().request("GET", "/static/list/%3Codd%3E%20%26%20name.txt").body, "odd");
}

TEST(Static, FaviconFallsBackToTheStaticDirectory) {
  auto icon = web().request("GET", "/favicon.ico");
  EXPECT_EQ(icon.status, 200u);
  EXPECT_EQ(icon.body, "static icon");
  EXPECT_EQ(icon.header("content-type"), "image/x-icon");
  EXPECT_EQ(web().request("GET", "/robots.txt").status,
            404u);  // neither in the working dir nor static
  // The fixture makes root the working directory, so the file is found there from now on. It stays
  // until the tear-down, which is why the 404 check has to come first.
  std::ofstream(web().root / "robots.txt") << "own robots";
  EXPECT_EQ(web().request("GET", "/robots.txt").body, "own robots");
}

TEST(Static, NothingOutsideTheDirectoryInAnyEncoding) {
  // raw_request sends these targets as they stand, where many clients would resolve the dot
  // segments first. They vary the encoding of dots and slashes, encode twice (%252e decodes once
  // to %2e), use backslashes and NUL bytes, and name escape.txt, a symbolic link to the secret
  // file.
  const char* targets[] = {
      "/static/../secret.txt",
      "/static/%2e%2e/secret.txt",
      "/static/%2E%2E/secret.txt",
      "/static/..%2fsecret.txt",
      "/static/..%2Fsecret.txt",
      "/static/%2e%2e%2fsecret.txt",
      "/static/sub/..%2f..%2fsecret.txt",
      "/static/..%5csecret.txt",
      "/static/..\\secret.txt",
      "/static/%252e%252e/secret.txt",
      "/static/%252e%252e%252fsecret.txt",
      "/static/escape.txt",
      "/static/a.css%00",
      "/static/%00../secret.txt",
      "/static/.%2e/secret.txt",
      "/static//../secret.txt",
      "/swagger/../secret.txt",
      "/static/sub/../../secret.txt",
  };
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    auto res = web().request("GET", target);
    EXPECT_EQ(res.body.find("top secret"), std::string::npos);
    // Either status will do: a target may be rejected as malformed or simply not be found.
    EXPECT_TRUE(res.status == 404 || res.status == 400) << res.status;
  }
}

TEST(Static, PathsWithoutAFileGoOnToTheRoutes) {
  // No file is called dynamic, so the request passes the static mapping and reaches the echo route
  // registered under the same prefix.
  EXPECT_EQ(web().request("GET", "/static/dynamic").body.substr(0, 19), "GET /static/dynamic");
  auto missing = web().request("GET", "/static/missing.css");
  EXPECT_EQ(missing.status, 404u);
  EXPECT_NE(missing.body.find("<title>Not Found</title>"), std::string::npos);
  // Other methods never reach the static files.
  EXPECT_EQ(web().request("POST", "/static/a.css").status, 404u);
}

}  // namespace
