// An upload the head alone decides is never spooled; one to a route is. (The status matrix of
// cycle_test.cpp holds the answers to other requests with a body.)
#include <gtest/gtest.h>

#include "tests/support/created_files.hpp"
#include "web_fixture.hpp"

namespace {

// One MiB of multipart/form-data with a field and a file part, the largest the test
// application takes.
std::string upload_of_one_mib(const std::string& boundary) {
  const std::string head =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nfield\r\n--" +
      boundary + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"f.bin\"\r\n\r\n";
  const std::string tail = "\r\n--" + boundary + "--\r\n";
  return head + std::string(1024 * 1024 - head.size() - tail.size(), 'u') + tail;
}

TEST(UnreadBody, AnUploadToNowhereIs404AndNeverTouchesTheSpool) {
  const std::string boundary = "unread-b0undary";
  const std::string type = "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n";
  const std::string upload = upload_of_one_mib(boundary);
  ASSERT_EQ(upload.size(), 1024u * 1024);
  test_support::created_files spool(web().spool);

  auto refused = web().request("POST", "/nowhere", type, upload);
  EXPECT_EQ(refused.status, 404u);
  EXPECT_NE(refused.body.find("<title>Not Found</title>"), std::string::npos) << refused.body;
  EXPECT_EQ(spool.take(), 0);

  // A browser with a session is refused the same way: its failure page is made from the head.
  auto stored = web().request("POST", "/session", form_type, "login=someone");
  const std::string cookie = stored.header("set-cookie").substr(0, stored.header("set-cookie").find(';'));
  ASSERT_FALSE(cookie.empty());
  auto refused_with_session = web().request("POST", "/nowhere", type + "Cookie: " + cookie + "\r\n", upload);
  EXPECT_EQ(refused_with_session.status, 404u);
  EXPECT_EQ(spool.take(), 0);

  // The same upload to a route is spooled (so the watch sees files) and read.
  auto taken = web().request("POST", "/echo", type, upload);
  EXPECT_EQ(taken.status, 200u);
  EXPECT_EQ(taken.body, "POST /echo /echo a=field b= id= x=");
  EXPECT_GE(spool.take(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(web().spool));
}

}  // namespace
