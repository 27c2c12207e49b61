// A PostgreSQL cluster of a test's own: initdb in a temporary directory, the server on a free
// port of a loopback address other than 127.0.0.1 with its socket in that directory, trusted
// connections for the user zuscout; stopped and removed at the end.
#pragma once

#include <filesystem>
#include <string>

namespace store_test {

class postgres_cluster {
 public:
  postgres_cluster();
  ~postgres_cluster();
  postgres_cluster(const postgres_cluster&) = delete;
  postgres_cluster& operator=(const postgres_cluster&) = delete;

  // The URL of a database of the cluster (which need not exist yet).
  std::string url(const std::string& database) const;
  // Creates an empty database.
  void create_database(const std::string& name) const;
  // Runs SQL in a database of the cluster; throws when it fails.
  void execute(const std::string& database, const std::string& sql) const;

  const std::string& host() const { return host_; }
  unsigned short port() const { return port_; }
  const std::filesystem::path& directory() const { return directory_; }
  // The path of one of the server's programs (pg_dump, pg_restore...).
  std::string program(const char* name) const;

 private:
  bool start();

  std::filesystem::path directory_;
  std::string host_;
  unsigned short port_ = 0;
  bool running_ = false;
};

}  // namespace store_test
