// The links between the documents: every relative link names a file of the repository, and a
// link to a heading names one that the file has.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>

#include "source_files.hpp"

namespace {

namespace fs = std::filesystem;

// Scans the Markdown documents for inline links and resolves each one on disk, without touching
// the network. A link's file part is taken relative to the document that holds it, and its heading
// part is looked up among the anchors computed from the target's own headings. The three fixed
// paths are listed unconditionally, so the test reports one that has gone.
std::vector<fs::path> Documents() {
  std::vector<fs::path> out{SourcePath("README.md"), SourcePath("SECURITY.md"),
                            SourcePath("bench/RESULTS.md")};
  for (const auto& entry : fs::recursive_directory_iterator(SourcePath("docs")))
    if (entry.path().extension() == ".md") out.push_back(entry.path());
  return out;
}

// A heading's anchor as the usual Markdown renderers make it: lower case, spaces to "-", other
// punctuation but "-" and "_" dropped.
std::string Anchor(std::string_view heading) {
  std::string out;
  // The unsigned type matters: isalnum and tolower are undefined for negative values, which bytes
  // above 0x7F would be where char is signed.
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_')
      out += static_cast<char>(std::tolower(c));
    else if (c == ' ')
      out += '-';
  }
  return out;
}

// Lines inside a code fence are skipped, since a shell comment there also starts with "#". Equal
// headings collapse into one anchor, without a numbered suffix.
std::set<std::string> Anchors(const fs::path& document) {
  std::set<std::string> out;
  bool fenced = false;
  for (const auto& line : Lines(ReadFile(document))) {
    if (line.starts_with("```")) fenced = !fenced;
    if (fenced || !line.starts_with('#')) continue;
    const auto text = line.find_first_not_of('#');
    // A heading needs a space after its marks, so "#tag" and a bare "##" give no anchor.
    if (text != std::string::npos && line[text] == ' ') out.insert(Anchor(line.substr(text + 1)));
  }
  return out;
}

}  // namespace

TEST(DocLinks, EveryRelativeLinkNamesAFileAndHeadingThatExist) {
  const std::regex link(R"(\]\(([^)\s]+)\))");
  for (const auto& document : Documents()) {
    ASSERT_TRUE(fs::exists(document)) << document;
    // Kept in a variable because the regex iterator refers to the string while it runs.
    const std::string text = ReadFile(document);
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1];
      if (target.find("://") != std::string::npos || target.starts_with("mailto:")) continue;
      const auto hash = target.find('#');
      // With no "#", hash is npos and substr takes the whole target. For "#setup" the file part is
      // empty and the link points into the document itself.
      const std::string file = target.substr(0, hash);
      const fs::path resolved = file.empty() ? document : document.parent_path() / file;
      EXPECT_TRUE(fs::exists(resolved)) << document << " links to " << target;
      if (hash == std::string::npos || !fs::exists(resolved) || resolved.extension() != ".md")
        continue;
      EXPECT_TRUE(Anchors(resolved).contains(target.substr(hash + 1)))
          << document << " links to " << target << ", a heading " << resolved << " does not have";
    }
  }
}

TEST(DocLinks, AnchorsFollowTheRenderersRule) {
  EXPECT_EQ(Anchor("Sessions in Redis"), "sessions-in-redis");
  EXPECT_EQ(Anchor("Records: units and codes"), "records-units-and-codes");
  EXPECT_EQ(Anchor("The `conf/app.conf` file"), "the-confappconf-file");
}
