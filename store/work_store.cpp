/*
 * Puts the queries on worker lanes: each public call packs its arguments into a closure, and read,
 * read_one or write hands it to a lane, which runs it with a connection. No method here is itself
 * a coroutine; each returns the awaitable of the lane. So the closures own what they use, and
 * nothing in them refers to the caller's arguments or to the store. Queries report trouble by
 * throwing, and the caller gets it as the error in a result. Opening migrates the schema before a
 * store exists to call.
 */
#include "store/work_store.hpp"

#include <algorithm>

#include "store/account_queries.hpp"
#include "store/lane.hpp"
#include "store/postgresql_connection.hpp"
#include "store/schema.hpp"
#include "store/sqlite_connection.hpp"
#include "store/workflow_queries.hpp"
#include "store/workspace_queries.hpp"

namespace store {

namespace {

// The two may be the same lane, as on PostgreSQL, so code using them must not count on reads and
// writes having separate workers.
struct lanes {
  std::shared_ptr<lane> readers, writers;
};

// Readers of one SQLite file in parallel: more hold each other up on the file's shared locks.
// The signed-in workspace page under load (bench/run own-workspace) with 1, 2, 4 and 16
// readers: 0.85, 0.94, 0.70 and 0.41 of the visitor's page.
constexpr unsigned sqlite_readers_most = 2;

// SQLite: one writer at a time (the file has one write lock) beside readers in parallel.
// PostgreSQL: one pool for both, its rows locks keep the writes of one account in order.
lanes lanes_for(const database_location& where, const options& o) {
  // A setting of 0 still gives one connection, since a lane without any could answer nothing.
  const unsigned connections = std::max(1u, o.connections);
  // With 8 connections set, SQLite gets min(8, 2) = 2 for reading and 1 for writing; with 1 set,
  // it gets one of each. The setting thus bounds the readers, and the writer comes on top.
  if (auto* file = std::get_if<sqlite_file>(&where)) {
    // The closure keeps its own copy of the path because the lanes outlive the location passed in,
    // which may be a temporary of the other open.
    auto open = [path = file->file] { return open_sqlite(path); };
    return {std::make_shared<lane>(std::min(connections, sqlite_readers_most), open),
            std::make_shared<lane>(1, open)};
  }
  // std::get throws if the location holds neither an SQLite file nor a PostgreSQL URL, so a new
  // kind of database needs its own branch before this.
  auto pool = std::make_shared<lane>(
      connections, [url = std::get<postgresql_url>(where).url] { return open_postgresql(url); });
  // Sharing one lane makes the setting bound reads and writes together.
  return {pool, pool};
}

}  // namespace

result<std::unique_ptr<work_store>> work_store::open(std::string_view database_setting,
                                                     const options& o) {
  // A setting that does not parse is returned as an error before any lane is made.
  auto where = parse_database_setting(database_setting);
  if (!where) return where.error();
  return open(where.value(), o);
}

result<std::unique_ptr<work_store>> work_store::open(const database_location& where,
                                                     const options& o) {
  lanes made = lanes_for(where, o);
  // The migration goes through the writers because it changes the database, and it must be over
  // before the store is handed out, so that no query meets an older schema. The closure returns
  // done because a result needs a value even when there is nothing to tell.
  auto migrated = made.writers->run_here<done>([](connection& c) {
    migrate(c);
    return done{};
  });
  if (!migrated) {
    // Working on a copy keeps the kind and the other fields of the error; just the message gains
    // the location in front.
    store::error e = migrated.error();
    e.message = describe(where) + ": " + e.message;
    return e;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<work_store>(
      new work_store(std::move(made.readers), std::move(made.writers), o.per_account));
}

work_store::work_store(std::shared_ptr<lane> readers, std::shared_ptr<lane> writers, limits l)
    : readers_(std::move(readers)), writers_(std::move(writers)), limits_(l) {}

// Drops both references to the lanes. When they name one shared lane, it lives at least until the
// second is gone.
work_store::~work_store() = default;

// The whole of work runs inside one transaction, which matters for reads such as get_workflow that
// look up the account, the workflow and its versions in separate statements. T(...) turns the
// answer into the result's type while still inside.
template <class T, class F>
asio::awaitable<result<T>> work_store::read(F work) {
  return readers_->run<T>([work = std::move(work)](connection& c) mutable {
    return in_transaction(c, transaction_kind::read, [&] { return T(work(c)); });
  });
}

// Fits work that sends a single statement. Since there may be no transaction, a second statement
// could see changes made after the first; such work belongs in read.
template <class T, class F>
asio::awaitable<result<T>> work_store::read_one(F work) {
  return readers_->run<T>([work = std::move(work)](connection& c) mutable {
    return in_one_statement_read(c, [&] { return T(work(c)); });
  });
}

// Work may throw after it has already written, as the limit checks on workflows do. It relies on
// this transaction to keep such half-made changes out of the database, so nothing in work may
// commit on its own.
template <class T, class F>
asio::awaitable<result<T>> work_store::write(F work) {
  return writers_->run<T>([work = std::move(work)](connection& c) mutable {
    return in_transaction(c, transaction_kind::write, [&] { return T(work(c)); });
  });
}

// A write although it also returns the account, since signing in records it.
asio::awaitable<result<account>> work_store::sign_in(account_key key, std::string email) {
  return write<account>([key = std::move(key), email = std::move(email)](connection& c) {
    return queries::sign_in(c, key, email);
  });
}

asio::awaitable<result<done>> work_store::set_language(account_key key, std::string language) {
  return write<done>([key = std::move(key), language = std::move(language)](connection& c) {
    queries::set_language(c, key, language);
    return done{};
  });
}

asio::awaitable<result<account_counts>> work_store::counts(account_key key) {
  return read<account_counts>(
      [key = std::move(key)](connection& c) { return queries::counts(c, key); });
}

asio::awaitable<result<workspace_add>> work_store::add_item(account_key key, item_kind kind,
                                                            std::string record_id) {
  return write<workspace_add>(
      [key = std::move(key), kind, record_id = std::move(record_id)](connection& c) {
        return queries::add_item(c, key, kind, record_id);
      });
}

asio::awaitable<result<done>> work_store::remove_item(account_key key, item_kind kind,
                                                      std::string record_id) {
  return write<done>([key = std::move(key), kind, record_id = std::move(record_id)](connection& c) {
    queries::remove_item(c, key, kind, record_id);
    return done{};
  });
}

asio::awaitable<result<std::int64_t>> work_store::clear_workspace(account_key key) {
  return write<std::int64_t>(
      [key = std::move(key)](connection& c) { return queries::clear_workspace(c, key); });
}

// Goes through read_one, so its query must stay a single statement, the lookup of the account
// included.
asio::awaitable<result<workspace>> work_store::list_workspace(account_key key) {
  return read_one<workspace>(
      [key = std::move(key)](connection& c) { return queries::list_workspace(c, key); });
}

// The limits are copied into the closure as l, so the worker thread does not reach back into the
// store for them.
asio::awaitable<result<workflow_summary>> work_store::create_workflow(account_key key,
                                                                      std::string name,
                                                                      std::string graph,
                                                                      std::int64_t boxes) {
  return write<workflow_summary>([key = std::move(key), name = std::move(name),
                                  graph = std::move(graph), boxes, l = limits_](connection& c) {
    return queries::create_workflow(c, l, key, name, {graph, boxes});
  });
}

// Needs no limits: the totals count graph bytes, not names.
asio::awaitable<result<done>> work_store::rename_workflow(account_key key, std::int64_t id,
                                                          std::string name) {
  return write<done>([key = std::move(key), id, name = std::move(name)](connection& c) {
    queries::rename_workflow(c, key, id, name);
    return done{};
  });
}

// Reading the source and inserting the copy share one write transaction, and the copy counts
// against the limits like a new workflow.
asio::awaitable<result<workflow_summary>> work_store::duplicate_workflow(account_key key,
                                                                         std::int64_t id,
                                                                         std::string name) {
  return write<workflow_summary>(
      [key = std::move(key), id, name = std::move(name), l = limits_](connection& c) {
        return queries::duplicate_workflow(c, l, key, id, name);
      });
}

asio::awaitable<result<done>> work_store::delete_workflow(account_key key, std::int64_t id) {
  return write<done>([key = std::move(key), id](connection& c) {
    queries::delete_workflow(c, key, id);
    return done{};
  });
}

asio::awaitable<result<std::vector<workflow_summary>>> work_store::list_workflows(account_key key) {
  return read<std::vector<workflow_summary>>(
      [key = std::move(key)](connection& c) { return queries::list_workflows(c, key); });
}

asio::awaitable<result<workflow_detail>> work_store::get_workflow(account_key key,
                                                                  std::int64_t id) {
  return read<workflow_detail>(
      [key = std::move(key), id](connection& c) { return queries::get_workflow(c, key, id); });
}

asio::awaitable<result<version>> work_store::open_version(account_key key, std::int64_t id,
                                                          std::optional<std::int64_t> number) {
  return read<version>([key = std::move(key), id, number](connection& c) {
    return queries::open_version(c, key, id, number);
  });
}

// base_version is the version the caller's edit started from. A mismatch is thrown as a conflict
// inside the work and reaches the caller as an error value.
asio::awaitable<result<workflow_summary>> work_store::save_version(account_key key, std::int64_t id,
                                                                   std::int64_t base_version,
                                                                   std::string graph,
                                                                   std::int64_t boxes) {
  return write<workflow_summary>([key = std::move(key), id, base_version, graph = std::move(graph),
                                  boxes, l = limits_](connection& c) {
    return queries::save_version(c, l, key, id, base_version, {graph, boxes});
  });
}

// Takes no base version, so it cannot end in a conflict.
asio::awaitable<result<workflow_summary>> work_store::revert_workflow(account_key key,
                                                                      std::int64_t id,
                                                                      std::int64_t number) {
  return write<workflow_summary>([key = std::move(key), id, number, l = limits_](connection& c) {
    return queries::revert_workflow(c, l, key, id, number);
  });
}

asio::awaitable<result<done>> work_store::delete_account(account_key key) {
  return write<done>([key = std::move(key)](connection& c) {
    // The query answers false when there was nothing to delete; throwing here turns that into
    // not_found.
    if (!queries::delete_account(c, key))
      fail(error_kind::not_found, "the store keeps nothing of this account");
    return done{};
  });
}

asio::awaitable<result<account_export>> work_store::export_account(account_key key) {
  return read<account_export>([key = std::move(key)](connection& c) {
    auto all = queries::export_account(c, key);
    if (!all) fail(error_kind::not_found, "the store keeps nothing of this account");
    // The explicit move is needed because all is an optional: returning *all alone would copy the
    // entire export.
    return std::move(*all);
  });
}

}  // namespace store
