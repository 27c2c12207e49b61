#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controllers/workflow_file.hpp"

namespace {

namespace fs = std::filesystem;
using controllers::WriteGraphFile;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

class GraphFile : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zuscout-graph-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "graph.xml";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Nothing but the graph file is left in the directory.
  void ExpectOnlyTheFile() {
    std::vector<fs::path> entries(fs::directory_iterator(dir_), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{file_});
  }

  fs::path dir_, file_;
};

TEST_F(GraphFile, NewFileHasTheTextAndMode0660LessTheUmask) {
  for (mode_t mask : {022u, 027u, 0u}) {
    fs::remove(file_);
    mode_t old = ::umask(mask);
    bool ok = WriteGraphFile(file_, "<mxGraphModel/>");
    ::umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(file_), 0660u & ~mask);
    EXPECT_EQ(ReadFile(file_), "<mxGraphModel/>");
  }
  ExpectOnlyTheFile();
}

TEST_F(GraphFile, ReplacesAnExistingFileByteForByteKeepingItsMode) {
  { std::ofstream(file_) << std::string(5000, 'x'); }
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  const std::string text("a\0b\r\n\xff+%", 9);
  ASSERT_TRUE(WriteGraphFile(file_, text));
  EXPECT_EQ(ReadFile(file_), text);
  EXPECT_EQ(ModeOf(file_), 0600u);

  ASSERT_TRUE(WriteGraphFile(file_, ""));
  EXPECT_EQ(fs::file_size(file_), 0u);
  ExpectOnlyTheFile();
}

TEST_F(GraphFile, ReplacesATemporaryFileLeftBehind) {
  const fs::path temp = file_.string() + ".tmp";
  { std::ofstream(temp) << "half a gra"; }
  fs::permissions(temp, fs::perms::owner_read);
  ASSERT_TRUE(WriteGraphFile(file_, "whole"));
  EXPECT_EQ(ReadFile(file_), "whole");
  ExpectOnlyTheFile();
}

TEST_F(GraphFile, FailureLeavesNoTemporaryFile) {
  EXPECT_FALSE(WriteGraphFile(dir_ / "missing" / "graph.xml", "x"));
  fs::create_directory(file_);  // rename over a directory fails
  EXPECT_FALSE(WriteGraphFile(file_, "x"));
  EXPECT_TRUE(fs::is_directory(file_));
  ExpectOnlyTheFile();
}

// Writers race while a reader watches: every read and the final file is one whole text.
TEST_F(GraphFile, ConcurrentWritesNeverMix) {
  constexpr int writers = 12, rounds = 8;
  std::vector<std::string> texts;
  for (int w = 0; w < writers; ++w) texts.push_back(std::string(200000 + w, char('a' + w)));
  const std::set<std::string> known(texts.begin(), texts.end());
  ASSERT_TRUE(WriteGraphFile(file_, texts[0]));

  std::atomic<bool> done = false;
  std::atomic<int> torn = 0;
  std::thread reader([&] {
    while (!done) {
      if (!known.contains(ReadFile(file_))) ++torn;
    }
  });
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      for (int r = 0; r < rounds; ++r) {
        if (!WriteGraphFile(file_, texts[w])) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  done = true;
  reader.join();

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(known.contains(ReadFile(file_)));
  ExpectOnlyTheFile();
}

}  // namespace
