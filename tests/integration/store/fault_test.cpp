// Faults of the database under a store: a database that takes no writes, and a process killed
// in the middle of its saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <thread>

#include "tests/integration/store/databases.hpp"
#include "tests/integration/store/programs.hpp"

namespace store_test {
namespace {

using store::error_kind;

// Versions of 1 to 400 boxes: some fill several database pages.
std::int64_t boxes_of(std::int64_t number) { return 1 + (number * 37) % 400; }

// The graph saved as version number: its size grows and shrinks with the number, so that a
// torn write could not pass for another version.
std::string graph_of(std::int64_t number) {
  std::string xml = "<mxGraphModel version=\"" + std::to_string(number) + "\"><root>";
  for (std::int64_t box = 0; box < boxes_of(number); ++box)
    xml += "<mxCell id=\"" + std::to_string(box) + "\" value=\"" + std::string(40, 'v') + "\"/>";
  return xml + "</root></mxGraphModel>";
}

// Checks that every version kept is whole: numbered without gaps up to the current one, each
// with the graph and box count it was saved with.
void expect_whole_versions(store::work_store& s, std::int64_t workflow) {
  auto detail = await(s.get_workflow(alice, workflow));
  ASSERT_TRUE(detail) << detail.error().message;
  ASSERT_FALSE(detail->versions.empty());
  EXPECT_EQ(detail->versions.front().number, detail->summary.current_version);
  EXPECT_EQ(detail->summary.boxes, boxes_of(detail->summary.current_version));
  std::int64_t expected = detail->summary.current_version;
  for (const auto& info : detail->versions) {
    EXPECT_EQ(info.number, expected--);
    auto v = await(s.open_version(alice, workflow, info.number));
    ASSERT_TRUE(v) << v.error().message;
    EXPECT_EQ(v->graph, graph_of(info.number)) << "version " << info.number;
    EXPECT_EQ(info.boxes, boxes_of(info.number));
    EXPECT_EQ(info.bytes, static_cast<std::int64_t>(v->graph.size()));
  }
}

std::int64_t first_workflow(const std::string& database) {
  auto s = open_store(database);
  auto w = await(s->create_workflow(alice, "Saved in a loop", graph_of(1), boxes_of(1)));
  if (!w) throw std::runtime_error(w.error().message);
  return w->id;
}

// Saves versions of the workflow, each against the one before, until the process is killed.
[[noreturn]] void save_until_killed(const std::string& database, std::int64_t workflow) {
  auto opened = store::work_store::open(database);
  if (!opened) _exit(2);
  for (std::int64_t base = 1; base < 1000000; ++base)
    if (!await(opened.value()->save_version(alice, workflow, base, graph_of(base + 1),
                                            boxes_of(base + 1))))
      _exit(3);
  _exit(0);
}

std::int64_t versions_saved(const std::string& database, std::int64_t workflow) {
  return connect(database)
      ->run("SELECT current_version FROM workflows WHERE id = $1", {workflow})
      .front()
      .integer(0);
}

class faults : public ::testing::TestWithParam<backend> {};

TEST_P(faults, a_process_killed_while_saving_leaves_only_whole_versions) {
  std::string database = fresh_database(GetParam());
  std::int64_t workflow = first_workflow(database);
  pid_t saver = fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) save_until_killed(database, workflow);
  // Killed once it has saved a good number of versions, at whatever point of a save it is.
  for (int wait = 0; wait < 3000 && versions_saved(database, workflow) < 200; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(saver, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with " << WEXITSTATUS(status);
  EXPECT_GE(versions_saved(database, workflow), 200);
  auto s = open_store(database);
  expect_whole_versions(*s, workflow);
  // And the store goes on saving where the killed one stopped.
  auto current = await(s->get_workflow(alice, workflow))->summary.current_version;
  EXPECT_TRUE(await(
      s->save_version(alice, workflow, current, graph_of(current + 1), boxes_of(current + 1))));
}

// Another client holds the lock a save needs: while the save waits for it, the thread that
// asked goes on with its other work, which here ends the other client's transaction.
TEST_P(faults, a_save_waiting_for_a_lock_leaves_the_callers_thread_free) {
  std::string database = fresh_database(GetParam());
  std::int64_t workflow = first_workflow(database);
  auto s = open_store(database);
  auto other = connect(database);
  if (GetParam() == backend::sqlite) {
    other->run("BEGIN IMMEDIATE");
  } else {
    other->run("BEGIN");
    other->run("LOCK TABLE workflows IN ACCESS EXCLUSIVE MODE");
  }
  boost::asio::io_context context;
  std::vector<std::string> order;
  boost::asio::co_spawn(
      context,
      [&]() -> boost::asio::awaitable<void> {
        auto saved = co_await s->save_version(alice, workflow, 1, graph_of(2), boxes_of(2));
        order.push_back(saved ? "saved" : saved.error().message);
      },
      boost::asio::detached);
  boost::asio::co_spawn(
      context,
      [&]() -> boost::asio::awaitable<void> {
        boost::asio::steady_timer pause(co_await boost::asio::this_coro::executor,
                                        std::chrono::milliseconds(200));
        co_await pause.async_wait(boost::asio::use_awaitable);
        order.push_back("released");
        other->run("COMMIT");
      },
      boost::asio::detached);
  context.run();
  EXPECT_EQ(order, (std::vector<std::string>{"released", "saved"}));
}

INSTANTIATE_TEST_SUITE_P(all, faults, ::testing::Values(backend::sqlite, backend::postgresql),
                         [](const auto& info) { return backend_name(info.param); });

// A database file this process may not write: as root (whom file modes do not stop) the
// check runs in a child process of an unprivileged user.
TEST(read_only, an_sqlite_file_that_takes_no_writes_fails_the_save_and_keeps_the_last_version) {
  const std::string file = fresh_database(backend::sqlite).substr(std::string("sqlite:").size());
  const std::filesystem::path directory = file + ".read-only";
  std::filesystem::create_directory(directory);
  const std::string database = "sqlite:" + (directory / "zuscout.db").string();
  const std::int64_t workflow = first_workflow(database);
  // An open connection keeps the write-ahead log and shared memory beside the file, which a
  // reader needs: the files stay, only their modes change. (A connection of its own, not a
  // store: the process forks with no threads of the store running.)
  auto keeper = connect(database);
  keeper->run("SELECT count(*) FROM workflows");
  for (const char* suffix : {"", "-wal", "-shm"})
    chmod((directory / ("zuscout.db" + std::string(suffix))).c_str(), 0444);
  chmod(directory.c_str(), 0555);
  chmod(scratch_directory().c_str(), 0755);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(unprivileged_gid()) != 0 || setuid(unprivileged_uid()) != 0))
      _exit(10);
    auto opened = store::work_store::open(database);
    if (!opened) {
      std::fprintf(stderr, "%s\n", opened.error().message.c_str());
      _exit(11);
    }
    auto& readonly = *opened.value();
    auto saved = await(readonly.save_version(alice, workflow, 1, graph_of(2), boxes_of(2)));
    if (saved || saved.error().kind != error_kind::read_only) _exit(12);
    if (saved.error().message.find("readonly") == std::string::npos) _exit(13);
    auto current = await(readonly.open_version(alice, workflow, std::nullopt));
    if (!current || current->graph != graph_of(1)) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(directory.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no user to run as, 11: no store, 12: the save did "
                                       "not fail as read_only, 13: no clear message, 14: the "
                                       "last version is not intact";
  expect_whole_versions(*open_store(database), workflow);
}

TEST(read_only, a_postgresql_database_that_takes_no_writes_fails_the_save_and_keeps_the_last) {
  std::string database = fresh_database(backend::postgresql);
  const std::string name = database.substr(database.rfind('/') + 1);
  std::int64_t workflow = first_workflow(database);
  cluster().execute("postgres",
                    "ALTER DATABASE " + name + " SET default_transaction_read_only = on");
  {
    auto s = open_store(database);
    auto saved = await(s->save_version(alice, workflow, 1, graph_of(2), boxes_of(2)));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, error_kind::read_only);
    EXPECT_NE(saved.error().message.find("read-only"), std::string::npos) << saved.error().message;
    expect_whole_versions(*s, workflow);
  }
  cluster().execute("postgres",
                    "ALTER DATABASE " + name + " SET default_transaction_read_only = off");
  auto s = open_store(database);
  EXPECT_TRUE(await(s->save_version(alice, workflow, 1, graph_of(2), boxes_of(2))));
}

TEST(unavailable, connections_the_server_ended_are_replaced_without_failing_a_call) {
  std::string database = fresh_database(backend::postgresql);
  const std::string name = database.substr(database.rfind('/') + 1);
  std::int64_t workflow = first_workflow(database);
  auto s = open_store(database);
  // Every connection of the pool has been used once.
  boost::asio::io_context context;
  std::vector<store::result<store::workflow_detail>> answers(8);
  auto read_all = [&] {
    for (auto& answer : answers)
      boost::asio::co_spawn(
          context,
          [&]() -> boost::asio::awaitable<void> {
            answer = co_await s->get_workflow(alice, workflow);
          },
          boost::asio::detached);
    context.restart();
    context.run();
  };
  const auto end_connections = [&] {
    cluster().execute(
        "postgres",
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
  };
  read_all();
  end_connections();
  read_all();
  for (const auto& answer : answers) EXPECT_TRUE(answer) << answer.error().message;
  // The same for a read of one statement, which the workspace page makes.
  end_connections();
  std::vector<store::result<store::workspace>> workspaces(8);
  for (auto& listed : workspaces)
    boost::asio::co_spawn(
        context,
        [&]() -> boost::asio::awaitable<void> { listed = co_await s->list_workspace(alice); },
        boost::asio::detached);
  context.restart();
  context.run();
  for (const auto& listed : workspaces) EXPECT_TRUE(listed) << listed.error().message;
  auto saved = await(s->save_version(alice, workflow, 1, graph_of(2), boxes_of(2)));
  EXPECT_TRUE(saved) << saved.error().message;
}

TEST(unavailable, a_server_that_does_not_answer_fails_the_start_with_a_clear_error) {
  postgres_cluster& c = cluster();
  // A port of the cluster's address where nothing listens.
  const std::string url =
      "postgresql://zuscout@" + c.host() + ":" + std::to_string(c.port() == 1 ? 2 : 1) + "/zuscout";
  auto opened = store::work_store::open(url);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, error_kind::unavailable);
  EXPECT_NE(opened.error().message.find("cannot connect to PostgreSQL"), std::string::npos)
      << opened.error().message;
}

TEST(unavailable, an_sqlite_file_that_cannot_be_made_fails_the_start_naming_it) {
  const std::string file = (scratch_directory() / "no-such-directory" / "zuscout.db").string();
  auto opened = store::work_store::open("sqlite:" + file);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, error_kind::unavailable);
  EXPECT_NE(opened.error().message.find("cannot open the SQLite database " + file),
            std::string::npos)
      << opened.error().message;
}

}  // namespace
}  // namespace store_test
