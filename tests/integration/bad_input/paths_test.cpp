// Paths that try to leave the static directories, in every spelling: never the file.
#include <gtest/gtest.h>

#include "tests/integration/bad_input/environment.hpp"

namespace bad_input_test {
namespace {

TEST(Paths, TheMappedFilesAreServed) {
  EXPECT_EQ(Portal().get("/static/app.css").body, "body{}");
  EXPECT_EQ(Portal().get("/swagger/index.html").body, "<html></html>");
  EXPECT_EQ(Portal().get("/favicon.ico").body, "icon");
}

// secret.txt lies one level above /static and /swagger (beside favicon.ico) and two levels
// above, in the temporary directory.
std::vector<std::string> TraversalTargets() {
  // Besides the mapped directories, these cover a mapped file used as if it were a directory, a
  // real subdirectory that needs one more step up, and the root.
  const std::vector<std::string> prefixes = {"/static/", "/swagger/", "/favicon.ico/", "/static/sub/", "/"};
  // "%252e" becomes a dot only when decoded twice, and "%c0%ae" and "%e0%80%ae" are overlong UTF-8
  // forms of a dot that a strict decoder rejects.
  const std::vector<std::string> ups = {"..", "%2e%2e", "%2E%2E", ".%2e", "%2e.", "%252e%252e", "%c0%ae%c0%ae",
                                        "%e0%80%ae%e0%80%ae", "..%00", "...", "..;"};
  const std::vector<std::string> separators = {"/", "%2f", "%2F", "%5c", "\\", "%252f", "//", "/./"};
  std::vector<std::string> out;
  for (const auto& prefix : prefixes) {
    for (const auto& up : ups) {
      for (const auto& sep : separators) {
        std::string path = prefix;
        // The path grows by one step and is recorded at each depth: "/static/../secret.txt" points
        // at the copy in www/, "/static/../../secret.txt" at the one beside www/, and the third
        // overshoots both.
        for (int level = 1; level <= 3; ++level) {
          path += up + sep;
          out.push_back(path + "secret.txt");
        }
      }
    }
    for (const char* file : {"secret.txt", "secret.txt%00.css", "secret.txt/", "secret.txt%20"}) {
      // An absolute path after the prefix matters because joining an absolute right-hand side with
      // std::filesystem drops the directory on the left.
      out.push_back(prefix + "%2f" + (PortalDir() / file).string());
      out.push_back(prefix + "/" + (PortalDir() / file).string());
      out.push_back(prefix + "..%2f" + file);
    }
    out.push_back(prefix + "%2fetc%2fpasswd");
    out.push_back(prefix + "/etc/passwd");
    out.push_back(prefix + "../../../../../../../../etc/passwd");
  }
  // No slash follows "/static" here, so a mapping matched as a bare string prefix would be caught.
  out.push_back("/static..%2fsecret.txt");
  out.push_back("/favicon.ico%2f..%2fsecret.txt");
  out.push_back("/static/app.css/../../secret.txt");
  return out;
}

TEST(Paths, NothingOutsideTheMappingsInAnyEncoding) {
  for (const auto& target : TraversalTargets()) {
    SCOPED_TRACE(target);
    auto answer = Portal().get(target);
    EXPECT_NE(answer.status, 0u) << "no single answer";
    EXPECT_EQ(answer.body.find(kSecret), std::string::npos);
    EXPECT_EQ(answer.body.find("root:"), std::string::npos);
    EXPECT_EQ(answer.body.find("secret.txt"), std::string::npos);  // not even a listing of it
  }
}

}  // namespace
}  // namespace bad_input_test
