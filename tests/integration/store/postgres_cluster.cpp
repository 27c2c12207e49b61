/*
 * Sets up and runs a private PostgreSQL server for tests through initdb and pg_ctl. The
 * constructor makes a directory, hands it to an unprivileged user, creates the cluster and starts
 * the server; the destructor stops it and removes the directory. The address and port chosen at
 * the start go into the URLs through which SQL is run.
 */
#include "tests/integration/store/postgres_cluster.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "store/postgresql_connection.hpp"
#include "tests/integration/store/programs.hpp"
#include "tests/support/loopback_socket.hpp"

namespace store_test {

namespace {

constexpr const char* bin_directory = "/usr/lib/postgresql/15/bin/";

}  // namespace

postgres_cluster::postgres_cluster() {
  char pattern[] = "/tmp/zuscout-postgres-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  // initdb and the server refuse to run as root: the directory belongs to the user they run as.
  if (chown(pattern, unprivileged_uid(), unprivileged_gid()) != 0)
    throw std::runtime_error("cannot hand the cluster's directory to its user");
  if (run_program(unprivileged({program("initdb"), "-D", (directory_ / "data").string(), "-U",
                                "zuscout", "--auth=trust", "--no-sync", "--no-instructions", "-E",
                                "UTF8", "--locale=C"}),
                  directory_ / "initdb.log") != 0) {
    std::filesystem::remove_all(directory_);
    throw std::runtime_error("initdb failed: see " + (directory_ / "initdb.log").string());
  }
  // A port found free can be taken by another process before the server binds it. Each of up to
  // ten attempts therefore picks a new address and port.
  for (int attempt = 0; attempt < 10 && !running_; ++attempt) running_ = start();
  if (!running_) throw std::runtime_error("the PostgreSQL server did not start");
}

// Immediate mode stops the server without waiting for clients or a checkpoint, which is enough for
// data about to be deleted. The error_code overload keeps a failed removal from throwing out of
// the destructor.
postgres_cluster::~postgres_cluster() {
  if (running_)
    run_program(unprivileged({program("pg_ctl"), "-D", (directory_ / "data").string(), "-m",
                              "immediate", "-w", "stop"}),
                directory_ / "pg_ctl.log");
  std::error_code ec;
  std::filesystem::remove_all(directory_, ec);
}

bool postgres_cluster::start() {
  host_ = test_support::random_loopback_host();
  port_ = test_support::free_port(host_);
  if (port_ == 0) return false;
  // Durability on disk does not matter to tests; a server killed with its clients does not
  // lose committed work either way.
  const std::string settings = "-c listen_addresses=" + host_ + " -p " + std::to_string(port_) +
                               " -k " + directory_.string() +
                               " -c fsync=off -c full_page_writes=off";
  // With -w, pg_ctl returns only once the server accepts connections or 30 seconds have passed, so
  // status 0 means that clients can connect at once.
  return run_program(unprivileged({program("pg_ctl"), "-D", (directory_ / "data").string(), "-l",
                                   (directory_ / "server.log").string(), "-o", settings, "-w", "-t",
                                   "30", "start"}),
                     directory_ / "pg_ctl.log") == 0;
}

std::string postgres_cluster::program(const char* name) const {
  return std::string(bin_directory) + name;
}

std::string postgres_cluster::url(const std::string& database) const {
  return "postgresql://zuscout@" + host_ + ":" + std::to_string(port_) + "/" + database;
}

void postgres_cluster::create_database(const std::string& name) const {
  // Connects to the postgres database, which initdb creates, because the new one does not exist
  // yet.
  execute("postgres", "CREATE DATABASE " + name);
}

void postgres_cluster::execute(const std::string& database, const std::string& sql) const {
  // Opens a connection for this one call and closes it at the end of the statement, so no session
  // lingers in the database.
  store::open_postgresql(url(database))->run(sql);
}

}  // namespace store_test
