// A connection to a PostgreSQL database through libpq.
#pragma once

#include <memory>
#include <string>

#include "store/connection.hpp"

namespace store {

// Connects to the database a postgresql:// URL names (the password comes from PGPASSWORD or
// libpq's password file); throws failure when it cannot.
std::unique_ptr<connection> open_postgresql(const std::string& url);

}  // namespace store
