// The records the store keeps for each account: its workspace items and its named workflows
// with their versions.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

using time_point = std::chrono::system_clock::time_point;

// An account is who the sign-in provider says: its issuer and the subject it names there. The
// e-mail address can change and is only shown.
struct account_key {
  std::string issuer;
  std::string subject;
};

struct account {
  std::int64_t id = 0;
  account_key key;
  std::string email;
  time_point created;
  std::string language = {};  // the pages' language the account chose ("de"); empty: none
};

enum class item_kind { computing, data, datacenter, storage };
inline constexpr item_kind all_item_kinds[] = {item_kind::computing, item_kind::data,
                                               item_kind::datacenter, item_kind::storage};

std::string_view kind_word(item_kind kind);
// The kind a word names: "computing", "data", "datacenter" or "storage".
std::optional<item_kind> item_kind_named(std::string_view word);

struct workspace_item {
  item_kind kind;
  std::string record_id;
  time_point added;
};

// The items of one kind, oldest first.
struct workspace_group {
  item_kind kind;
  std::vector<workspace_item> items;
};

// The kinds that have items, in the order of all_item_kinds.
using workspace = std::vector<workspace_group>;

enum class workspace_add { added, already_there };

struct workflow_summary {
  std::int64_t id = 0;
  std::string name;
  time_point created;
  time_point saved;  // when the current version was saved
  std::int64_t boxes = 0;
  std::int64_t current_version = 0;
};

struct version_info {
  std::int64_t number = 0;
  time_point saved;
  std::int64_t boxes = 0;
  std::int64_t bytes = 0;
};

struct version {
  version_info info;
  std::string graph;  // the editor's graph XML
};

// A workflow with the versions it keeps, newest first.
struct workflow_detail {
  workflow_summary summary;
  std::vector<version_info> versions;
};

struct account_counts {
  std::int64_t workspace_items = 0;
  std::int64_t workflows = 0;
};

struct workflow_export {
  workflow_summary summary;
  std::vector<version> versions;  // oldest first
};

// Everything the store keeps of an account.
struct account_export {
  account who;
  workspace items;
  std::vector<workflow_export> workflows;  // oldest first
};

}  // namespace store
