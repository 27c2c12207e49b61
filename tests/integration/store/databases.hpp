// The databases the store's tests run against: SQLite files in a temporary directory and
// databases of one PostgreSQL cluster, started the first time a test needs it and shared by
// every test of the binary.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "store/connection.hpp"
#include "store/work_store.hpp"
#include "tests/integration/store/postgres_cluster.hpp"

namespace store_test {

inline const store::account_key alice{"https://id.example", "alice"};
inline const store::account_key bob{"https://id.example", "bob"};
// The same subject at another issuer is another person.
inline const store::account_key alice_elsewhere{"https://other.example", "alice"};

enum class backend { sqlite, postgresql };

std::string backend_name(backend b);

// The `database` setting of a new, empty database.
std::string fresh_database(backend b);

// A connection of the test's own to a database a setting names, for looking behind the store.
std::unique_ptr<store::connection> connect(const std::string& setting);

postgres_cluster& cluster();
// The temporary directory of the binary's SQLite files and other files.
const std::filesystem::path& scratch_directory();

// Opens a store on the database; fails the test (throws) when it cannot.
std::unique_ptr<store::work_store> open_store(const std::string& setting,
                                              const store::limits& l = {});

// The value of a store call, run to its end on the calling thread: on an io_context that runs
// until its work is done, as a server thread's does (the store's workers post to it).
template <class T>
store::result<T> await(boost::asio::awaitable<store::result<T>> call) {
  boost::asio::io_context context;
  auto answer = boost::asio::co_spawn(context, std::move(call), boost::asio::use_future);
  context.run();
  return answer.get();
}

}  // namespace store_test
