// What a store keeps and allows per account, and how many connections it uses.
#pragma once

#include <cstdint>

namespace store {

struct limits {
  std::int64_t versions_kept = 50;      // per workflow; older versions are dropped on save
  std::int64_t max_workflows = 100;     // per account
  std::int64_t max_versions = 5000;     // per account, all workflows together
  std::int64_t max_bytes = 64ll << 20;  // per account: the graphs of every version kept
};

struct options {
  limits per_account;
  // PostgreSQL: the connections (and worker threads) of the pool. SQLite: the reading
  // connections, at most 2 (work_store.cpp); writes go through one more, one at a time.
  unsigned connections = 4;
};

}  // namespace store
