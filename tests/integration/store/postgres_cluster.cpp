#include "tests/integration/store/postgres_cluster.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "store/postgresql_connection.hpp"
#include "tests/integration/store/programs.hpp"

namespace store_test {

namespace {

constexpr const char* bin_directory = "/usr/lib/postgresql/15/bin/";

std::string random_loopback_host() {
  std::random_device seed;
  std::uniform_int_distribution<int> octet(1, 254);
  return "127." + std::to_string(octet(seed)) + "." + std::to_string(octet(seed)) + "." +
         std::to_string(octet(seed));
}

// A port that was free on host a moment ago; 0 when none could be bound.
unsigned short free_port(const std::string& host) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  unsigned short port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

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
  for (int attempt = 0; attempt < 10 && !running_; ++attempt) running_ = start();
  if (!running_) throw std::runtime_error("the PostgreSQL server did not start");
}

postgres_cluster::~postgres_cluster() {
  if (running_)
    run_program(unprivileged({program("pg_ctl"), "-D", (directory_ / "data").string(), "-m",
                              "immediate", "-w", "stop"}),
                directory_ / "pg_ctl.log");
  std::error_code ec;
  std::filesystem::remove_all(directory_, ec);
}

bool postgres_cluster::start() {
  host_ = random_loopback_host();
  port_ = free_port(host_);
  if (port_ == 0) return false;
  // Durability on disk does not matter to tests; a server killed with its clients does not
  // lose committed work either way.
  const std::string settings = "-c listen_addresses=" + host_ + " -p " + std::to_string(port_) +
                               " -k " + directory_.string() +
                               " -c fsync=off -c full_page_writes=off";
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
  execute("postgres", "CREATE DATABASE " + name);
}

void postgres_cluster::execute(const std::string& database, const std::string& sql) const {
  store::open_postgresql(url(database))->run(sql);
}

}  // namespace store_test
