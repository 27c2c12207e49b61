// Form bodies over HTTP: urlencoded and multipart fields, limits, parse failures.
#include <gtest/gtest.h>

#include "web_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Builds a body of three parts, with the file placed between the two fields so that reading b
// means getting past the file. The delimiter after a part starts with the CRLF that ends its
// content, and the closing one carries a trailing "--".
std::string multipart_body(const std::string& boundary) {
  return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"a\"\r\n\r\n" +
         "first field\r\n" + "--" + boundary + "\r\n" +
         "Content-Disposition: form-data; name=\"upload\"; filename=\"notes.txt\"\r\n" +
         "Content-Type: text/plain\r\n\r\n" + "file content\r\n" + "--" + boundary + "\r\n" +
         "Content-Disposition: form-data; name=\"b\"\r\n\r\n" + "second\r\n" + "--" + boundary +
         "--\r\n";
}

bool empty_dir(const fs::path& p) { return fs::is_empty(p); }

TEST(Form, UrlencodedFields) {
  auto res = web().request("PUT", "/echo",
                           "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n",
                           "a=1+2&b=%C3%A9");
  // The plus sign has become a space and %C3%A9 the two bytes C3 A9. Nothing follows id= and x=
  // because the request sends neither.
  EXPECT_EQ(res.body, "PUT /echo /echo a=1 2 b=\xC3\xA9 id= x=");
}

TEST(Form, MultipartFieldsAndTheFilesGoAway) {
  const std::string boundary = "XyZ123boundary";
  auto res = web().request("POST", "/echo",
                           "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n",
                           multipart_body(boundary));
  EXPECT_EQ(res.status, 200u);
  // EchoController prints only a, b, id and x, so the uploaded file leaves no trace in the answer.
  EXPECT_EQ(res.body, "POST /echo /echo a=first field b=second id= x=");
  EXPECT_TRUE(empty_dir(web().spool)) << "temporary files left in " << web().spool;
}

TEST(Form, ParseFailuresAre500Pages) {
  struct row {
    const char* content_type;
    std::string body;
  };
  // In turn: a percent sign without two hex digits, a multipart type that names no boundary, and a
  // body in which the named boundary never occurs.
  const row rows[] = {
      {"application/x-www-form-urlencoded", "a=%zz"},
      {"multipart/form-data", "--x\r\n"},  // no boundary parameter
      {"multipart/form-data; boundary=abc", "garbage without parts"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.content_type);
    auto res = web().request("POST", "/echo",
                             std::string("Content-Type: ") + r.content_type + "\r\n", r.body);
    EXPECT_EQ(res.status, 500u);
    EXPECT_NE(res.body.find("<title>Internal Server Error</title>"), std::string::npos) << res.body;
  }
  EXPECT_TRUE(empty_dir(web().spool));
}

TEST(Form, OverTheCapIs413) {
  // The two characters of "a=" count too, so the body is test_body_limit + 3 bytes long.
  std::string big = "a=" + std::string(test_body_limit + 1, 'x');
  auto res =
      web().request("POST", "/echo", "Content-Type: application/x-www-form-urlencoded\r\n", big);
  EXPECT_EQ(res.status, 413u);
  EXPECT_NE(res.body.find("<title>Payload Too Large</title>"), std::string::npos) << res.body;
  // Multipart has its own, larger cap.
  const std::string boundary = "b0undary";
  // The file part alone is twice test_body_limit, so a 200 shows that the urlencoded cap is not
  // applied to multipart bodies.
  std::string upload =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nok\r\n--" +
      boundary + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"f.bin\"\r\n\r\n" +
      std::string(test_body_limit * 2, 'y') + "\r\n--" + boundary + "--\r\n";
  auto multipart = web().request(
      "POST", "/echo", "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n", upload);
  EXPECT_EQ(multipart.status, 200u);
  // The 19 characters end just after "a=", so this checks that the echo ran, not what the field
  // held.
  EXPECT_EQ(multipart.body.substr(0, 19), "POST /echo /echo a=");
  EXPECT_TRUE(empty_dir(web().spool));
}

}  // namespace
