// The `database` setting: what each value names, and a clear error for every bad one.
#include "store/database_setting.hpp"

#include <gtest/gtest.h>

namespace {

// Runs each row of a table through the parser as its own test. A row either names a database, and
// the parsed location must describe itself in exactly those words, or leaves the name empty and
// gives a fragment of the expected refusal. The expected description doubles as the switch between
// the two, so an accepted row needs one that is not empty.
struct setting_case {
  const char* value;
  const char* names;  // describe() of the location; empty: the value is refused
  const char* error;  // a part of the refusal's message
};

// A missing database name is refused with and without the trailing slash. A password is refused
// both in the user part and as a query parameter, and the message points to PGPASSWORD instead.
const setting_case cases[] = {
    {"sqlite:zuscout.db", "SQLite file zuscout.db", ""},
    {"sqlite:/var/lib/zuscout/work.db", "SQLite file /var/lib/zuscout/work.db", ""},
    {"postgresql://zuscout@db.example:5432/zuscout",
     "PostgreSQL postgresql://zuscout@db.example:5432/zuscout", ""},
    {"postgres://zuscout@127.0.0.1/zu?sslmode=require",
     "PostgreSQL postgres://zuscout@127.0.0.1/zu?sslmode=require", ""},
    {"sqlite:", "", "needs a file name"},
    {"", "", "expected sqlite:FILE or postgresql://"},
    {"zuscout.db", "", "expected sqlite:FILE or postgresql://"},
    {"mysql://zuscout@db/zuscout", "", "expected sqlite:FILE or postgresql://"},
    {"postgresql://zuscout@db:5432", "", "needs a database name"},
    {"postgresql://zuscout@db:5432/", "", "needs a database name"},
    {"postgresql://zuscout:s3cret@db:5432/zuscout", "", "PGPASSWORD"},
    {"postgresql://zuscout@db:5432/zuscout?password=s3cret", "", "PGPASSWORD"},
};

class database_setting : public ::testing::TestWithParam<setting_case> {};

TEST_P(database_setting, names_a_database_or_says_why_not) {
  const setting_case& c = GetParam();
  auto parsed = store::parse_database_setting(c.value);
  // Tests the first character: an empty string starts with its terminator, which is zero.
  if (*c.names) {
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(store::describe(parsed.value()), c.names);
    return;
  }
  // Must hold before error() is read below.
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().kind, store::error_kind::invalid);
  EXPECT_NE(parsed.error().message.find(c.error), std::string::npos) << parsed.error().message;
  // The refusal is logged: it never repeats a password.
  EXPECT_EQ(parsed.error().message.find("s3cret"), std::string::npos) << parsed.error().message;
}

INSTANTIATE_TEST_SUITE_P(all, database_setting, ::testing::ValuesIn(cases));

TEST(database_setting_default, is_an_sqlite_file_in_the_working_directory) {
  auto parsed = store::parse_database_setting(store::default_database);
  ASSERT_TRUE(parsed);
  // std::get throws if the default names another kind of database, which fails the test too.
  EXPECT_EQ(std::get<store::sqlite_file>(parsed.value()).file, "zuscout.db");
}

}  // namespace
