/*
 * Saves graphs with WriteGraphFile into a real directory and checks the bytes, mode bits and
 * directory entries that result. A save returns an empty string on success and otherwise a text
 * naming the step that failed. The fixture gives each test a new directory, and each test ends by
 * checking that only the graph and its lock remain there. The last two tests let threads, then
 * processes, save to one path while the test's own thread keeps reading it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controllers/workflow_file.hpp"

namespace {

namespace fs = std::filesystem;
using controllers::WriteGraphFile;

// A file that cannot be opened reads as an empty string, so a moment without the file counts as a
// torn read in the races below.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The mask drops the file type bits but keeps set-id and sticky bits, so an unexpected one fails
// the comparison.
unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

class GraphFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/zuscout-graph-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "graph.xml";
    lock_ = dir_ / "graph.xml.lock";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Nothing but the graph file and its lock file is left in the directory.
  void ExpectOnlyTheFileAndItsLock() {
    // Equality works both ways: a missing lock file fails as well as a stray temporary one.
    std::set<fs::path> entries(fs::directory_iterator(dir_), fs::directory_iterator{});
    EXPECT_EQ(entries, (std::set<fs::path>{file_, lock_}));
  }

  fs::path dir_, file_, lock_;
};

// Distinct texts large enough that a torn read would show.
std::vector<std::string> Texts(int count) {
  std::vector<std::string> texts;
  // Twelve texts run from 200000 a's to 200011 l's; as letter and length both differ, no cut or
  // mixed text equals another whole one.
  for (int i = 0; i < count; ++i) texts.push_back(std::string(200000 + i, char('a' + i)));
  return texts;
}

TEST_F(GraphFile, NewFileHasTheTextAndMode0660LessTheUmask) {
  // 022 and 027 both turn 0660 into 0640, and 0 leaves 0660.
  for (mode_t mask : {022u, 027u, 0u}) {
    // An existing file would keep its mode, and the new mask would have no effect.
    fs::remove(file_);
    // The umask belongs to the whole process, so it is put back before an assertion can leave the
    // test.
    mode_t old = ::umask(mask);
    const std::string failed = WriteGraphFile(file_, "<mxGraphModel/>");
    ::umask(old);
    ASSERT_EQ(failed, "");
    EXPECT_EQ(ModeOf(file_), 0660u & ~mask);
    EXPECT_EQ(ReadFile(file_), "<mxGraphModel/>");
  }
  ExpectOnlyTheFileAndItsLock();
}

TEST_F(GraphFile, ReplacesAnExistingFileByteForByteKeepingItsMode) {
  { std::ofstream(file_) << std::string(5000, 'x'); }
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  // The length keeps the bytes after the first NUL; the ninth byte is the literal's own
  // terminator.
  const std::string text("a\0b\r\n\xff+%", 9);
  ASSERT_EQ(WriteGraphFile(file_, text), "");
  EXPECT_EQ(ReadFile(file_), text);
  EXPECT_EQ(ModeOf(file_), 0600u);

  ASSERT_EQ(WriteGraphFile(file_, ""), "");
  EXPECT_EQ(fs::file_size(file_), 0u);
  ExpectOnlyTheFileAndItsLock();
}

TEST_F(GraphFile, RemovesTemporaryFilesThatKilledWritersLeftBehind) {
  for (const char* name : {"graph.xml.tmp.4242.1", "graph.xml.tmp.77.3"}) {
    const fs::path temp = dir_ / name;
    { std::ofstream(temp) << "half a gra"; }
    fs::permissions(temp, fs::perms::owner_read);
  }
  { std::ofstream(dir_ / "graph.xml.tmpl") << "not ours"; }
  ASSERT_EQ(WriteGraphFile(file_, "whole"), "");
  EXPECT_EQ(ReadFile(file_), "whole");
  EXPECT_EQ(ReadFile(dir_ / "graph.xml.tmpl"), "not ours");
  fs::remove(dir_ / "graph.xml.tmpl");
  ExpectOnlyTheFileAndItsLock();
}

TEST_F(GraphFile, FailureSaysWhatFailedAndLeavesNoTemporaryFile) {
  EXPECT_EQ(
      WriteGraphFile(dir_ / "missing" / "graph.xml", "x"),
      "open " + (dir_ / "missing" / "graph.xml.lock").string() + ": No such file or directory");
  fs::create_directory(file_);  // rename over a directory fails
  EXPECT_NE(WriteGraphFile(file_, "x").find(" to " + file_.string() + ": Is a directory"),
            std::string::npos);
  EXPECT_TRUE(fs::is_directory(file_));
  ExpectOnlyTheFileAndItsLock();
}

// Another writer's lock makes a save wait for it, and a lock held too long makes it give up.
TEST_F(GraphFile, ASaveWaitsForTheLockOfAnotherWriter) {
  ASSERT_EQ(WriteGraphFile(file_, "before"), "");
  // flock locks belong to the open file, not the process, so this descriptor blocks saves made by
  // the same process.
  int held = ::open(lock_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(WriteGraphFile(file_, "too late", std::chrono::milliseconds(50)),
            "lock " + lock_.string() + ": another writer held it for 50 ms");
  // Without launch::async the call could be deferred, and wait_for would then not report a
  // timeout.
  auto save = std::async(std::launch::async, [&] { return WriteGraphFile(file_, "after"); });
  EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(ReadFile(file_), "before");

  ::close(held);
  EXPECT_EQ(save.get(), "");
  EXPECT_EQ(ReadFile(file_), "after");
  ExpectOnlyTheFileAndItsLock();
}

// While writers race, this thread reads until finished() says they are done: each read, and
// the final file, is one whole text.
void ExpectWholeReadsUntil(const fs::path& file, const std::set<std::string>& known,
                           const std::function<bool()>& finished) {
  int torn = 0;
  while (!finished()) {
    if (!known.contains(ReadFile(file))) ++torn;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(known.contains(ReadFile(file)));
}

TEST_F(GraphFile, ConcurrentWritesOfThreadsNeverMix) {
  constexpr int writers = 12, rounds = 8;
  const auto texts = Texts(writers);
  const std::set<std::string> known(texts.begin(), texts.end());
  ASSERT_EQ(WriteGraphFile(file_, texts[0]), "");
  std::atomic<int> failures = 0, finished = 0;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    // w is copied because the loop changes it; the other captures stay valid since the threads are
    // joined before the test returns.
    threads.emplace_back([&, w] {
      for (int r = 0; r < rounds; ++r) {
        if (!WriteGraphFile(file_, texts[w]).empty()) ++failures;
      }
      ++finished;
    });
  }
  ExpectWholeReadsUntil(file_, known, [&] { return finished == writers; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  ExpectOnlyTheFileAndItsLock();
}

// As instances sharing one directory do: each process cleans up after killed writers, which
// would break the saves of the others if the lock did not keep them apart.
TEST_F(GraphFile, ConcurrentWritesOfProcessesNeverMix) {
  constexpr int writers = 6, rounds = 20;
  const auto texts = Texts(writers);
  const std::set<std::string> known(texts.begin(), texts.end());
  ASSERT_EQ(WriteGraphFile(file_, texts[0]), "");
  std::set<pid_t> running;
  for (int w = 0; w < writers; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child has its own copy of memory, so only its exit status can tell the parent about
    // failed saves.
    if (pid == 0) {
      int failures = 0;
      for (int r = 0; r < rounds; ++r) failures += WriteGraphFile(file_, texts[w]).empty() ? 0 : 1;
      ::_exit(failures == 0 ? 0 : 1);
    }
    running.insert(pid);
  }
  int failed_processes = 0;
  ExpectWholeReadsUntil(file_, known, [&] {
    int status = 0;
    // WNOHANG makes waitpid return 0 while children still run, which ends this loop and lets the
    // parent read again.
    for (pid_t pid; !running.empty() && (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
      running.erase(pid);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed_processes;
    }
    return running.empty();
  });
  EXPECT_EQ(failed_processes, 0);
  ExpectOnlyTheFileAndItsLock();
}

}  // namespace
