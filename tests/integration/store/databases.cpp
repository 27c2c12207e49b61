/*
 * Gives tests databases of their own and opens connections and stores on them. One environment
 * object, registered with GoogleTest, owns a temporary directory and a PostgreSQL cluster, both
 * made on first request and cleared away after the last test. fresh_database draws a new name from
 * the shared counter and returns a setting string, which connect and open_store then take.
 * Failures become exceptions, so a test body gets a usable object or stops.
 */
#include "tests/integration/store/databases.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>

#include "store/database_setting.hpp"
#include "store/postgresql_connection.hpp"
#include "store/sqlite_connection.hpp"

namespace store_test {

namespace {

// The binary's databases, from the first test that needs them to the end of the run.
class databases : public ::testing::Environment {
 public:
  void TearDown() override {
    cluster_.reset();
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }

  const std::filesystem::path& directory() {
    if (directory_.empty()) {
      char pattern[] = "/tmp/zuscout-store-XXXXXX";
      if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
      directory_ = pattern;
    }
    return directory_;
  }

  postgres_cluster& cluster() {
    if (!cluster_) cluster_.emplace();
    return *cluster_;
  }

  // The name goes unquoted into CREATE DATABASE, where PostgreSQL folds it to lower case, but into
  // the URL as it stands: a capital letter would make the two differ.
  std::string next_name() { return "case_" + std::to_string(++count_); }

 private:
  std::filesystem::path directory_;
  std::optional<postgres_cluster> cluster_;
  std::atomic<int> count_{0};
};

// GoogleTest owns the environment and deletes it, so nothing here may. Registration happens during
// static initialisation, before the tests start.
databases* const all = static_cast<databases*>(::testing::AddGlobalTestEnvironment(new databases));

}  // namespace

std::string backend_name(backend b) { return b == backend::sqlite ? "sqlite" : "postgresql"; }

std::string fresh_database(backend b) {
  std::string name = all->next_name();
  // The first call gives a path ending in case_1.db. No file is made here, while the PostgreSQL
  // branch creates its database at once.
  if (b == backend::sqlite) return "sqlite:" + (all->directory() / (name + ".db")).string();
  all->cluster().create_database(name);
  return all->cluster().url(name);
}

std::unique_ptr<store::connection> connect(const std::string& setting) {
  auto where = store::parse_database_setting(setting);
  if (!where) throw std::runtime_error(where.error().message);
  if (auto* file = std::get_if<store::sqlite_file>(&where.value()))
    return store::open_sqlite(file->file);
  return store::open_postgresql(std::get<store::postgresql_url>(where.value()).url);
}

postgres_cluster& cluster() { return all->cluster(); }

const std::filesystem::path& scratch_directory() { return all->directory(); }

std::unique_ptr<store::work_store> open_store(const std::string& setting, const store::limits& l) {
  store::options o;
  o.per_account = l;
  auto opened = store::work_store::open(setting, o);
  if (!opened) throw std::runtime_error("cannot open the store: " + opened.error().message);
  return std::move(opened.value());
}

}  // namespace store_test
