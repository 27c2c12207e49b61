// Users' own work: their workspace items and named, versioned workflows, in SQLite or
// PostgreSQL. Every call is a coroutine on the caller's executor whose query runs on the
// store's own worker threads, so no server thread ever waits for the database; every write is
// one transaction. Errors come back as values (result.hpp), never as exceptions. A call counts
// as work of the caller's io_context until its answer is posted there, so the io_context must
// run until its work is done (io_context::run), not be destroyed while a call is in flight.
//
// Accounts are named by issuer and subject; a write creates the account when it is new, a read
// of an account the store has never seen finds nothing. A workflow of another account is
// not_found, as one that does not exist.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_setting.hpp"
#include "store/options.hpp"
#include "store/records.hpp"
#include "store/result.hpp"

namespace store {

namespace asio = boost::asio;

class lane;

class work_store {
 public:
  // Opens the database the `database` setting names and brings its schema up to date, on the
  // calling thread (at start, before the server runs). An invalid setting, a database that
  // cannot be reached and one newer than this program are errors.
  static result<std::unique_ptr<work_store>> open(std::string_view database_setting,
                                                  const options& o = {});
  static result<std::unique_ptr<work_store>> open(const database_location& where,
                                                  const options& o = {});
  // Finishes the work under way; the executors of its callers must still be running.
  ~work_store();
  work_store(const work_store&) = delete;
  work_store& operator=(const work_store&) = delete;

  // Records the account at sign-in, with its address as the provider gave it now.
  asio::awaitable<result<account>> sign_in(account_key key, std::string email);
  asio::awaitable<result<account_counts>> counts(account_key key);
  // Keeps the language the account chose for its pages (a tag; empty for none); sign_in then
  // gives it back.
  asio::awaitable<result<done>> set_language(account_key key, std::string language);

  asio::awaitable<result<workspace_add>> add_item(account_key key, item_kind kind,
                                                  std::string record_id);
  asio::awaitable<result<done>> remove_item(account_key key, item_kind kind, std::string record_id);
  // The number of items removed.
  asio::awaitable<result<std::int64_t>> clear_workspace(account_key key);
  asio::awaitable<result<workspace>> list_workspace(account_key key);

  // A workflow whose first version is graph (with its number of boxes).
  asio::awaitable<result<workflow_summary>> create_workflow(account_key key, std::string name,
                                                            std::string graph, std::int64_t boxes);
  asio::awaitable<result<done>> rename_workflow(account_key key, std::int64_t id, std::string name);
  // A new workflow named name whose first version is the current one of workflow id.
  asio::awaitable<result<workflow_summary>> duplicate_workflow(account_key key, std::int64_t id,
                                                               std::string name);
  asio::awaitable<result<done>> delete_workflow(account_key key, std::int64_t id);
  // Last saved first.
  asio::awaitable<result<std::vector<workflow_summary>>> list_workflows(account_key key);
  asio::awaitable<result<workflow_detail>> get_workflow(account_key key, std::int64_t id);
  // Version number of the workflow; its current one when number is nullopt.
  asio::awaitable<result<version>> open_version(account_key key, std::int64_t id,
                                                std::optional<std::int64_t> number);
  // Adds a version when base_version is the workflow's current one; otherwise a conflict
  // whose current_version says which one is. Versions beyond versions_kept are dropped.
  asio::awaitable<result<workflow_summary>> save_version(account_key key, std::int64_t id,
                                                         std::int64_t base_version,
                                                         std::string graph, std::int64_t boxes);
  // Adds a version with the graph of an older one.
  asio::awaitable<result<workflow_summary>> revert_workflow(account_key key, std::int64_t id,
                                                            std::int64_t number);

  // Removes everything of the account; not_found when the store keeps nothing of it.
  asio::awaitable<result<done>> delete_account(account_key key);
  // Everything of the account (see export_json.hpp); not_found when the store has none.
  asio::awaitable<result<account_export>> export_account(account_key key);

 private:
  work_store(std::shared_ptr<lane> readers, std::shared_ptr<lane> writers, limits l);

  template <class T, class F>
  asio::awaitable<result<T>> read(F work);
  // A read of one statement: without a transaction where the connection needs none.
  template <class T, class F>
  asio::awaitable<result<T>> read_one(F work);
  template <class T, class F>
  asio::awaitable<result<T>> write(F work);

  std::shared_ptr<lane> readers_;
  std::shared_ptr<lane> writers_;
  limits limits_;
};

}  // namespace store
