// The statements of an account as a whole, each run inside a transaction its caller opened.
#pragma once

#include <optional>

#include "store/connection.hpp"
#include "store/records.hpp"

namespace store::queries {

// Throws failure (invalid) for a key without an issuer or a subject, or with text no database
// can keep.
void check_key(const account_key& key);

// Records (or updates) the account and its address at sign-in.
account sign_in(connection& c, const account_key& key, std::string_view email);

// Keeps language (a language tag, or empty for none) as the account's choice, creating the
// account when it is new.
void set_language(connection& c, const account_key& key, std::string_view language);

// An account taken for a write: its id and the number of this write among the account's.
struct account_lock {
  std::int64_t id;
  std::int64_t write;
};

// The account, its row locked until the transaction ends, so that the writes of one account
// (and the limits they check) follow each other. Nullopt when there is no account.
std::optional<account_lock> lock_account(connection& c, const account_key& key);
// The same, creating the account (with no address yet) when there is none.
account_lock lock_or_create_account(connection& c, const account_key& key);
// The account's id without a lock; nullopt when there is none.
std::optional<std::int64_t> find_account(connection& c, const account_key& key);

account_counts counts(connection& c, const account_key& key);

// Removes the account and everything it keeps; false when there was none.
bool delete_account(connection& c, const account_key& key);

std::optional<account_export> export_account(connection& c, const account_key& key);

}  // namespace store::queries
