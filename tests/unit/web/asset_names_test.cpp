/*
 * Checks the digest of a file's contents and the names that carry it. stamped_path puts the first
 * eight digits before the last extension and split_stamp takes them out again, so the two must
 * undo each other. Names of any other shape must not split.
 */
#include "platform/web/asset_names.hpp"

#include <gtest/gtest.h>

namespace {

using namespace platform::web;

TEST(AssetNames, TheDigestIsTheStartOfTheContentsSha256) {
  // SHA-256("") = e3b0c442 98fc1c14 ..., SHA-256("abc") = ba7816bf 8f01cfea ...
  EXPECT_EQ(content_digest(""), "e3b0c44298fc1c14");
  EXPECT_EQ(content_digest("abc"), "ba7816bf8f01cfea");
  EXPECT_NE(content_digest("body{}"), content_digest("body{ }"));
  // The length stays the same however long the input is.
  EXPECT_EQ(content_digest(std::string(100000, 'x')).size(), digest_length);
}

TEST(AssetNames, StampedNamesSplitBackIntoTheirFileAndStamp) {
  struct name_case {
    const char* path;
    const char* stamped;
  };
  const name_case cases[] = {
      {"/static/css/site.css", "/static/css/site.3f2a9c1e.css"},
      {"/static/vendor/mxgraph/mxClient.min.js", "/static/vendor/mxgraph/mxClient.min.3f2a9c1e.js"},
      {"site.css", "site.3f2a9c1e.css"},
      {"/static/v1.2/app.js", "/static/v1.2/app.3f2a9c1e.js"},  // only the last segment counts
      {"/static/LICENSE", "/static/LICENSE"},                   // no extension: no stamp
      {"/static/.hidden", "/static/.hidden"},                   // a dot file's dot is no extension
      {"/static/dir/", "/static/dir/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string stamped = stamped_path(c.path, "3f2a9c1e5b6d7a8c");
    EXPECT_EQ(stamped, c.stamped);
    if (stamped == c.path) continue;
    // split_stamp gets only the last segment. For "site.css" rfind finds no slash and returns
    // npos, and adding 1 wraps to 0, which keeps the whole name.
    const auto file = stamped.substr(stamped.rfind('/') + 1);
    const auto split = split_stamp(file);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->stamp, "3f2a9c1e");
    const std::string path = c.path;
    EXPECT_EQ(split->name, path.substr(path.rfind('/') + 1));
  }
}

TEST(AssetNames, OtherNamesAreNotStamped) {
  // A stamp is exactly eight lower-case hex digits between a non-empty name and an extension.
  // Seven or nine digits, capitals or a 'g' make it part of the ordinary name.
  for (const char* name :
       {"site.css", "site.3f2a9c1.css", "site.3f2a9c1e0.css", "site.3F2A9C1E.css",
        "site.3f2a9c1g.css", ".3f2a9c1e.css", "3f2a9c1e.css", "site.css.3f2a9c1e", "site.3f2a9c1e",
        "site-3f2a9c1e.css", ""}) {
    EXPECT_FALSE(split_stamp(name)) << name;
  }
}

}  // namespace
