// A backup taken the way the operations document says, while the store is open, restores to
// a database the store opens with everything in it.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "store/export_json.hpp"
#include "tests/integration/store/databases.hpp"
#include "tests/integration/store/programs.hpp"

namespace store_test {
namespace {

// Everything of alice's, as the JSON download has it.
std::string everything(store::work_store& s) {
  auto all = await(s.export_account(alice));
  if (!all) throw std::runtime_error(all.error().message);
  return boost::json::serialize(store::export_json(*all));
}

void fill(store::work_store& s) {
  ASSERT_TRUE(await(s.sign_in(alice, "alice@example.org")));
  ASSERT_TRUE(await(s.add_item(alice, store::item_kind::computing, "c-1")));
  auto w = await(s.create_workflow(alice, "Backed up", "<mxGraphModel>1</mxGraphModel>", 1));
  ASSERT_TRUE(w);
  ASSERT_TRUE(await(s.save_version(alice, w->id, 1, "<mxGraphModel>2</mxGraphModel>", 2)));
}

TEST(backup, sqlite_backup_of_an_open_database_restores) {
  std::string database = fresh_database(backend::sqlite);
  auto s = open_store(database);
  fill(*s);
  const std::string file = database.substr(std::string("sqlite:").size());
  const std::string copy = file + ".backup";
  // The last writes are still in the write-ahead log: the backup must take them too.
  ASSERT_EQ(run_program({"sqlite3", file, ".backup '" + copy + "'"}, file + ".log"), 0);
  auto restored = open_store("sqlite:" + copy);
  EXPECT_EQ(everything(*restored), everything(*s));
}

TEST(backup, postgresql_dump_restores_into_a_new_database) {
  std::string database = fresh_database(backend::postgresql);
  auto s = open_store(database);
  fill(*s);
  const postgres_cluster& c = cluster();
  const std::string dump = (scratch_directory() / "backup.dump").string();
  const std::string log = (scratch_directory() / "backup.log").string();
  const std::string port = std::to_string(c.port());
  const std::string name = database.substr(database.rfind('/') + 1);
  ASSERT_EQ(run_program({c.program("pg_dump"), "-h", c.host(), "-p", port, "-U", "zuscout", "-Fc",
                         "-f", dump, name},
                        log),
            0);
  c.create_database(name + "_restored");
  ASSERT_EQ(run_program({c.program("pg_restore"), "-h", c.host(), "-p", port, "-U", "zuscout",
                         "--no-owner", "-d", name + "_restored", dump},
                        log),
            0);
  auto restored = open_store(c.url(name + "_restored"));
  EXPECT_EQ(everything(*restored), everything(*s));
  // Identities go on after the restored ones: a new workflow does not take a restored id.
  EXPECT_TRUE(await(restored->create_workflow(alice, "After", "<mxGraphModel/>", 0)));
}

}  // namespace
}  // namespace store_test
