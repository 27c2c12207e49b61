// The schema's migrations on each database: from an empty one, from an earlier schema, a step
// that fails, and a database newer than the program.
#include <gtest/gtest.h>

#include "store/schema.hpp"
#include "tests/integration/store/databases.hpp"

namespace store_test {
namespace {

using store::error_kind;

// Takes the last step's version, so the steps must stay in ascending order.
std::int64_t latest() { return store::migrations().back().version; }

// This program's steps and one more of a later version, for the step from an earlier schema.
std::vector<store::migration> with_step(std::span<const std::string_view> statements) {
  // Works on a copy, so the program's own list stays as it is for the tests that follow in the
  // same process.
  std::vector<store::migration> steps(store::migrations().begin(), store::migrations().end());
  steps.push_back({latest() + 1, statements});
  return steps;
}

bool has_column(store::connection& c, const std::string& table, const std::string& column) {
  // WHERE 1 = 0 returns no rows, so the answer depends only on whether the database accepts the
  // names. A missing table counts as a missing column, as does any other store::failure.
  try {
    c.run("SELECT " + column + " FROM " + table + " WHERE 1 = 0");
    return true;
  } catch (const store::failure&) {
    return false;
  }
}

class migrations : public ::testing::TestWithParam<backend> {};

TEST_P(migrations, an_empty_database_gets_the_current_schema) {
  std::string database = fresh_database(GetParam());
  // connect does not migrate, so this reads the state before a store has touched the database.
  EXPECT_EQ(store::schema_version(*connect(database)), 0);
  auto s = open_store(database);
  EXPECT_EQ(store::schema_version(*connect(database)), latest());
  ASSERT_TRUE(await(s->create_workflow(alice, "Works", "<mxGraphModel/>", 0)));
  // The first store is closed before the second opens, so the second goes through a whole start on
  // a database that already holds data.
  s.reset();
  // Opening again finds it current and keeps what it holds.
  s = open_store(database);
  EXPECT_EQ(await(s->list_workflows(alice))->size(), 1u);
  // Still one row after two starts: the version is a single value, not a log of the steps run.
  EXPECT_EQ(connect(database)->run("SELECT count(*) FROM schema_version").front().integer(0), 1);
}

TEST_P(migrations, an_earlier_schema_is_brought_forward_keeping_its_data) {
  std::string database = fresh_database(GetParam());
  auto s = open_store(database);
  auto w = await(s->create_workflow(alice, "Before", "<mxGraphModel/>", 0));
  ASSERT_TRUE(w);
  s.reset();
  // A NOT NULL column can be added to a table that has rows only with a default, and the workflow
  // made above is such a row.
  const std::string_view note[] = {
      "ALTER TABLE workflows ADD COLUMN note TEXT NOT NULL DEFAULT ''"};
  auto c = connect(database);
  store::migrate(*c, with_step(note));
  EXPECT_EQ(store::schema_version(*c), latest() + 1);
  EXPECT_TRUE(has_column(*c, "workflows", "note"));
  EXPECT_EQ(c->run("SELECT name FROM workflows WHERE id = $1", {w->id}).front().text(0), "Before");
}

TEST_P(migrations, accounts_of_the_first_schema_get_no_language) {
  std::string database = fresh_database(GetParam());
  auto c = connect(database);
  // Only the first step runs, which leaves the database as a program knowing just that schema
  // would have it. The row below is therefore written with plain SQL, and open_store then applies
  // the remaining steps over it.
  store::migrate(*c, store::migrations().first(1));
  c->run(
      "INSERT INTO accounts (issuer, subject, email, created_at, writes) "
      "VALUES ($1, $2, 'alice@example.org', 0, 0)",
      {alice.issuer, alice.subject});
  auto s = open_store(database);
  EXPECT_EQ(store::schema_version(*connect(database)), latest());
  auto signed_in = await(s->sign_in(alice, "alice@example.org"));
  ASSERT_TRUE(signed_in) << signed_in.error().message;
  EXPECT_EQ(signed_in->language, "");
  ASSERT_TRUE(await(s->set_language(alice, "de")));
  EXPECT_EQ(await(s->sign_in(alice, "alice@example.org"))->language, "de");
}

TEST_P(migrations, the_totals_of_an_account_are_counted_from_the_versions_it_kept_before) {
  std::string database = fresh_database(GetParam());
  auto c = connect(database);
  // Stops at the first schema, so that the rows below exist before the step that adds the totals.
  store::migrate(*c, store::migrations().first(1));
  c->run(
      "INSERT INTO accounts (id, issuer, subject, email, created_at, writes) VALUES "
      "(1, 'i', 'a', '', 0, 0), (2, 'i', 'b', '', 0, 0)");
  c->run(
      "INSERT INTO workflows (id, account_id, name, created_at, saved_at, boxes, "
      "current_version, saved_order) VALUES (1, 1, 'W', 0, 0, 0, 2, 1)");
  // Account 1 gets two versions, of 300 and 45 bytes. The graphs are one character long, so an
  // expected total of 345 shows that the bytes column is summed, not the length of the text.
  c->run(
      "INSERT INTO workflow_versions (workflow_id, number, account_id, saved_at, boxes, bytes, "
      "graph) VALUES (1, 1, 1, 0, 0, 300, 'x'), (1, 2, 1, 0, 0, 45, 'y')");
  store::migrate(*c);
  store::rows totals = c->run("SELECT id, version_count, version_bytes FROM accounts ORDER BY id");
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].integer(1), 2);
  EXPECT_EQ(totals[0].integer(2), 345);
  // Account 2 has no versions. A sum over no rows is NULL in SQL, so the migration has to turn it
  // into 0.
  EXPECT_EQ(totals[1].integer(1), 0);
  EXPECT_EQ(totals[1].integer(2), 0);
}

TEST_P(migrations, a_step_that_fails_leaves_the_schema_as_it_was) {
  std::string database = fresh_database(GetParam());
  // The temporary store is closed at once; opening it is only a way to bring the schema up to
  // date.
  open_store(database);
  // The first statement succeeds by itself and the second fails. The column note must then be gone
  // again, which holds only if the statements of a step and its version number are committed
  // together.
  const std::string_view broken[] = {"ALTER TABLE workflows ADD COLUMN note TEXT",
                                     "ALTER TABLE no_such_table ADD COLUMN x TEXT"};
  auto c = connect(database);
  EXPECT_THROW(store::migrate(*c, with_step(broken)), store::failure);
  EXPECT_EQ(store::schema_version(*c), latest());
  EXPECT_FALSE(has_column(*c, "workflows", "note"));
}

TEST_P(migrations, a_database_newer_than_the_program_stops_the_start) {
  std::string database = fresh_database(GetParam());
  open_store(database);
  // The version is raised directly, as a later program would leave it. The tables themselves stay
  // the same, so the number alone must cause the refusal.
  connect(database)->run("UPDATE schema_version SET version = $1", {latest() + 4});
  auto refused = store::work_store::open(database);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, error_kind::incompatible);
  EXPECT_NE(
      refused.error().message.find("database schema version " + std::to_string(latest() + 4) +
                                   " is newer than this program's " + std::to_string(latest()) +
                                   ": upgrade zuscout or restore a backup"),
      std::string::npos)
      << refused.error().message;
  // Nothing was changed by the refused start.
  EXPECT_EQ(store::schema_version(*connect(database)), latest() + 4);
}

// Runs each test above once per backend, with the backend's name as the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(all, migrations, ::testing::Values(backend::sqlite, backend::postgresql),
                         [](const auto& info) { return backend_name(info.param); });

}  // namespace
}  // namespace store_test
