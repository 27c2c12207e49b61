/*
 * Lists a temporary directory full of awkward names and looks for exact links in the page, then
 * maps file names to media types. directory_listing reports success by its return value and fills
 * the page or the error text through its last two arguments. Each name appears in two forms,
 * percent-encoded in the link and HTML-escaped in the visible text.
 */
#include "platform/web/listing.hpp"

#include <gtest/gtest.h>

#include "platform/web/content_type.hpp"
#include "temp_dir.hpp"

namespace {

using namespace platform::web;

TEST(Listing, EscapesNamesAndEncodesLinks) {
  temp_dir root;
  root.write("<b>&\"'.txt", "");
  root.write("a b%.txt", "");
  root.write("javascript:alert(1)", "");
  // Only the directory itself is listed, with a slash at its end, and not the file inside it.
  root.write("sub dir/x", "");
  std::string page, error;
  ASSERT_TRUE(directory_listing(root.path, "/static/<x>/", page, error)) << error;
  EXPECT_NE(page.find("<title>Index of /static/&lt;x&gt;/</title>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./%3Cb%3E%26%22%27.txt\">&lt;b&gt;&amp;&#34;&#39;.txt</a>"),
            std::string::npos);
  EXPECT_NE(page.find("<a href=\"./a%20b%25.txt\">a b%.txt</a>"), std::string::npos);
  // The leading "./" and the encoded colon keep a browser from reading the name as a javascript:
  // link.
  EXPECT_NE(page.find("<a href=\"./javascript%3Aalert%281%29\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./sub%20dir/\">sub dir/</a>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  // Sorted by name.
  EXPECT_LT(page.find("&lt;b&gt;"), page.find("a b%"));
  // Together with the check above this fixes byte order: '<' comes before 'a', and 'a' before 's'.
  EXPECT_LT(page.find("a b%"), page.find("sub dir/"));
}

// A missing directory is reported by false and a message, not by an exception.
TEST(Listing, UnreadableDirectoryIsAnError) {
  temp_dir root;
  std::string page, error;
  EXPECT_FALSE(directory_listing(root.path / "missing", "/x/", page, error));
  EXPECT_FALSE(error.empty());
}

TEST(ContentType, ByExtension) {
  // The last extension decides, without regard to case, so "a.js.map" goes by "map". A dot file
  // has no extension, and what isn't known is sent as plain bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"a.html", "text/html; charset=utf-8"},
      {"a.CSS", "text/css; charset=utf-8"},
      {"a.js", "text/javascript; charset=utf-8"},
      {"a.mjs", "text/javascript; charset=utf-8"},
      {"a.json", "application/json"},
      {"a.svg", "image/svg+xml"},
      {"a.png", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"favicon.ico", "image/x-icon"},
      {"a.txt", "text/plain; charset=utf-8"},
      {"a.xml", "text/xml; charset=utf-8"},
      {"a.woff", "font/woff"},
      {"a.woff2", "font/woff2"},
      {"a.js.map", "application/json"},
      {"a.wasm", "application/wasm"},
      {"a", "application/octet-stream"},
      {"a.unknown", "application/octet-stream"},
      {".hidden", "application/octet-stream"},
  };
  for (const auto& [file, type] : cases) EXPECT_EQ(content_type_for(file), type) << file;
}

}  // namespace
