// conf/app.conf.example and docs/configuration.md against the setting tables: written from
// them, every key with its default, no key the tables do not know.
#include "portal/settings_docs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "models/config_table.hpp"
#include "platform/web/settings_table.hpp"
#include "source_files.hpp"

namespace {

namespace fs = std::filesystem;

// Compares the checked-in example file and configuration document with the setting tables in both
// directions. Two tests demand that the files equal what the generator writes now; the others
// search the text independently, so a fault in the generator itself can also show. The last test
// feeds the example to the real loader, which proves that its syntax is accepted and not only its
// wording.
std::set<std::string> Names(const std::vector<platform::conf::setting_text>& rows) {
  std::set<std::string> names;
  for (const auto& row : rows) names.insert(row.name);
  return names;
}

const auto& WebRows() { return platform::web::settings_table().texts(); }
const auto& LayeredRows() { return models::ConfigTable().texts(); }

constexpr const char* kRewrite = "; run build/settings-docs to write it from the tables";

}  // namespace

TEST(SettingsDocs, TheExampleFileIsWrittenFromTheTable) {
  EXPECT_EQ(ReadFile(SourcePath("conf/app.conf.example")), portal::AppConfExample())
      << "conf/app.conf.example is stale" << kRewrite;
}

TEST(SettingsDocs, TheConfigurationDocumentsTablesAreWrittenFromTheTables) {
  const std::string document = ReadFile(SourcePath("docs/configuration.md"));
  // A marker must end its line. Looking for both first reports a missing one by name.
  for (auto marker : {portal::kAppConfTableBegin, portal::kLayeredTableBegin})
    EXPECT_NE(document.find(std::string(marker) + "\n"), std::string::npos) << marker;
  // Writing the tables into the document again changes nothing only when they are already current.
  EXPECT_EQ(document, portal::WithSettingsTables(document))
      << "docs/configuration.md's tables are stale" << kRewrite;
}

TEST(SettingsDocs, EveryKeyAppearsWithItsDefault) {
  const std::string example = ReadFile(SourcePath("conf/app.conf.example"));
  for (const auto& row : WebRows()) {
    // The closing newline makes the default match as a whole: with a default of 80, a line ending
    // in 8080 does not pass. An empty default leaves nothing after the equals sign.
    const std::string line =
        "# " + row.name + " =" + (row.fallback.empty() ? "" : " " + row.fallback) + "\n";
    EXPECT_NE(example.find(line), std::string::npos) << "conf/app.conf.example lacks " << line;
  }
  const std::string document = ReadFile(SourcePath("docs/configuration.md"));
  for (const auto* rows : {&WebRows(), &LayeredRows()}) {
    for (const auto& row : *rows) {
      const std::string fallback = row.fallback.empty() ? "empty" : "`" + row.fallback + "`";
      const auto at = document.find("| `" + row.name + "` |");
      // Asserted because substr throws when given npos as its start.
      ASSERT_NE(at, std::string::npos) << "docs/configuration.md lacks " << row.name;
      // Cut to this one row, so that the same default in another key's row cannot satisfy the
      // check.
      const std::string line = document.substr(at, document.find('\n', at) - at);
      EXPECT_NE(line.find("| " + fallback + " |"), std::string::npos) << line;
    }
  }
}

TEST(SettingsDocs, NoDocumentedKeyIsUnknown) {
  const auto web = Names(WebRows());
  const auto layered = Names(LayeredRows());
  // Every "# key = value" line of the example is a key of conf/app.conf.
  for (const auto& line : Lines(ReadFile(SourcePath("conf/app.conf.example")))) {
    const auto equals = line.find(" =");
    // A colon before the " =" marks prose, which is skipped; with no colon find gives npos, which
    // is never below equals. For "# port = 80" equals is 6, and substr(2, 4) gives "port".
    if (!line.starts_with("# ") || equals == std::string::npos || line.find(':') < equals) continue;
    EXPECT_TRUE(web.contains(line.substr(2, equals - 2))) << line;
  }
  // Every table row of the document that names a setting names a known one.
  for (const auto& line : Lines(ReadFile(SourcePath("docs/configuration.md")))) {
    if (!line.starts_with("| `")) continue;
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    EXPECT_TRUE(web.contains(name) || layered.contains(name)) << line;
  }
}

// The example file is a valid conf/app.conf as it is, and with its settings uncommented.
TEST(SettingsDocs, TheExampleLoadsAsItIsAndUncommented) {
  std::string error;
  EXPECT_TRUE(platform::web::load_settings(SourcePath("conf/app.conf.example"), error)) << error;
  std::string conf;
  for (const auto& line : Lines(ReadFile(SourcePath("conf/app.conf.example")))) {
    const auto equals = line.find(" =");
    if (line.starts_with("# ") && equals != std::string::npos && line.find(':') > equals)
      conf += line.substr(2) + "\n";
  }
  // Without this, an example from which no line was picked would pass as an empty file.
  ASSERT_FALSE(conf.empty());
  // The process id keeps test processes running at the same time from sharing the file.
  const fs::path file =
      fs::temp_directory_path() / ("zuscout-example-" + std::to_string(getpid()) + ".conf");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // loader opens it.
  std::ofstream(file) << conf;
  const bool loaded = platform::web::load_settings(file, error).has_value();
  fs::remove(file);
  EXPECT_TRUE(loaded) << error << "\n" << conf;
}
